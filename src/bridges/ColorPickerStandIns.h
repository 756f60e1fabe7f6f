// Stand-in for the system colour picker, which the dialogs open on a colour
// swatch. The picker needs the window server's own colour dialog, which is
// not built yet: the stand-in records its call in the shared stand-in log
// (windows/WindowStandIns.h) and answers as if the user had cancelled.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Shows the colour picker at `where` (0, 0: centred) with the prompt, on
// inColor; true and the chosen colour in outColor when the user confirms.
// The stand-in answers false and leaves outColor as it is.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

// Whether the system colour picker can be shown: false while GetColor is
// this stand-in, so that a command whose only question is a colour can use
// the colour it remembers instead of doing nothing.
bool Colorpickerverfuegbar();
