// Rotation of an image by any angle.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The free rotation dialog.
void Beliebigdrehen(Bildrec* bild);
// Turns the image by an angle in degrees (smooth: interpolated; mitalpha:
// the uncovered corners become transparent through a new alpha channel).
// With `batch` set: no undo level, no redraw, no dialog.
OSErr Beliebigdrehenausfuehren(Bildrec* bild, bool batch, double winkel, bool glatt, bool mitalpha);
