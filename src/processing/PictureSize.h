// The size, resolution and depth at which a resolution-independent picture
// (a PICT, a vector drawing) is rendered into a pixel image: the stored
// choice of the settings ("vectorize ..." and "open vector change ..."), or
// the user's choice in the picture size dialog.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// The caller's options: a nonzero flag applies the stored choice without
// asking (the batch sets it from the dialog's "same for the next pictures").
struct Vektorwahlrec {
    SInt32 Ohnefrage = 0;
};

// With "vectorize scale" off nothing changes and the result is true. With
// options whose flag is set the stored choice is applied; otherwise the
// dialog asks (the "same for the next pictures" box only in a batch with
// options) and its choice is stored and applied. False, with `abgebrochen`
// set and nothing changed, when the user cancelled. An indexed depth gets
// the system colour table of the depth (or the grey ramp) in the palette
// (256 entries).
bool Datenvariieren(SInt32& breite, SInt32& hoehe, double& hres, double& vres, SInt32& tiefe, RGBColor* palette,
                    bool batch, bool& abgebrochen, Vektorwahlrec* optionen);

// The stored choice applied to a size, resolution, depth and palette.
void Vektorwahlanwenden(SInt32& breite, SInt32& hoehe, double& hres, double& vres, SInt32& tiefe, RGBColor* palette);
