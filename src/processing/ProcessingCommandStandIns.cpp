#include "processing/AlphaWindow.h"
#include "processing/ColourSpace.h"
#include "processing/ConvolutionFilters.h"
#include "processing/CopyAs.h"
#include "processing/SharpenDialogs.h"

#include "foundation/NotAvailable.h"
#include "records/Bildrec.h"

using pv::standins::NotBuilt;

void Alphakanal(Bildrec* bild, SInt32 zeigen) { NotBuilt("Alphakanal", "Show Alpha Channel", bild, {zeigen}); }
void Kantenverstaerkung(Bildrec* bild) { NotBuilt("Kantenverstaerkung", "Sharpen Edges", bild); }
void Benutzerdefiniertesfilter(Bildrec* bild) { NotBuilt("Benutzerdefiniertesfilter", "Custom Filter", bild); }
void Farbraum(Bildrec* bild, SInt32 a, SInt32 art, SInt32 b) { NotBuilt("Farbraum", "Colour Space", bild, {a, art, b}); }
void Kopierenals(Bildrec* bild) { NotBuilt("Kopierenals", "Copy As", bild); }

bool Graustufen256(const Bildrec* bild) {
    if (!bild || bild->Bildtiefe != 8) return false;
    bool up = true, down = true;
    for (int i = 0; i < 256; ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        const UInt8 r = UInt8(c.red >> 8), g = UInt8(c.green >> 8), b = UInt8(c.blue >> 8);
        if (r != g || g != b) return false;
        up = up && r == i;
        down = down && r == 255 - i;
    }
    return up || down;
}
