// Storing the Photo CD dialog's answer in the settings: the only place of
// the Photo CD reader that writes them (the open routine's snapshot keeps
// the decode that asked unaffected).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// The crop as the dialog gave it, put in order (left and right, top and
// bottom swapped when reversed) and kept inside a width x height image; an
// empty result is the whole image.
Rect Pcdausschnittbegrenzen(Rect ausschnitt, SInt32 breite, SInt32 hoehe);

// Stores the chosen level ("open pcd resolution") and crop ("open pcd x0",
// "y0", "x1", "y1") for the next Photo CD image.
void Pcdwahlmerken(int stufe, const Rect& ausschnitt);
