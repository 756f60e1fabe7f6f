// The image calculator: two open images combined byte by byte (add,
// subtract, multiply, divide, and, or, exclusive or, maximum, minimum, the
// second image) with a factor and an offset into a new image window. The
// arithmetic is PrvImageCalculate (bridges/PrvPixelLoops.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Dialog 446: the two images, the operation, factor, offset and the result's
// name; the result opens as a new window. The sources are not changed.
void Imagecalculator();

// A real factor or offset in thousandths, rounded to the nearest (halves
// away from zero) and held to the 32-bit range.
SInt32 Rechnertausendstel(double wert);

// The dialog-free work: a new image record (no window yet) of the first
// image's size, 8-bit grey when both images are grey and 32-bit otherwise,
// whose every byte is the operation `modus` (1 to 10) of the bytes of the
// first image and of the second scaled to the first's size (nearest pixel).
// Nil after a failure, which was reported.
Bildrec* Doimagecalculator(Bildrec* erstes, Bildrec* zweites, SInt32 modus, double faktor, double offset,
                           const Str255& name);
