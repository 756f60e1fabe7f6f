// Convolution filters: 3 x 3 matrices and sharpening.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// A 3 x 3 filter matrix: by number (0 the user-defined one of the settings)
// and by name (an entry of the matrix list).
OSErr Matrixanwenden(Bildrec* bild, SInt32 matrix, GWorldPtr gw, bool batch);
OSErr Matrixnameanwenden(Bildrec* bild, const Str255& name, bool batch);
// Sharpening with matrix 200 or 201 at a strength.
OSErr Dokantenverstaerkung(Bildrec* bild, SInt32 staerke, SInt32 matrix, GWorldPtr gw, bool batch);

// True when the image is 8 bits deep with the linear 256-step grey palette,
// ascending or descending.
bool Graustufen256(const Bildrec* bild);

void Matrizenoperation24(Bildrec* bild, SInt32 matrix, SInt32 staerke, GWorldPtr gw, SInt32 durchgaenge, bool allozieren);
