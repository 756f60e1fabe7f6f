// Stand-in for the system colour picker, which the palettes open to edit a
// colour. The picker is not built yet: the stand-in records its call and
// tells the user that the colour picker is not available, and the colour
// stays as it was (the answer is "cancelled").
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// The picker at the global point `where` (0, 0 centres it) with the prompt;
// true with the chosen colour in `out` when the user accepts.
Boolean GetColor(Point where, const Str255& prompt, const RGBColor* in, RGBColor* out);
