/*
 * Loads an image's tool colours into the current QuickDraw port, puts the port back to black on
 * white, and spreads a colour choice over the list of open images. The port functions act on
 * whichever port is current, so it must be selected beforehand. The spreading only changes image
 * records and draws nothing.
 */
#include "tools/ToolColours.h"

#include <algorithm>

#include "foundation/Prvgrafik.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace pv::tools {

SInt16 Naechsterpaletteneintrag(const RGBColor* palette, SInt32 anzahl, const RGBColor& farbe) {
    // Above the largest possible distance, 3 x 255 x 255 = 195075, so the first entry is always
    // taken; with no entries the result is 0.
    SInt32 best = 1000000;
    SInt16 index = 0;
    for (SInt32 i = 0; i < anzahl; ++i) {
        const SInt32 dr = (palette[i].red >> 8) - (farbe.red >> 8);
        const SInt32 dg = (palette[i].green >> 8) - (farbe.green >> 8);
        const SInt32 db = (palette[i].blue >> 8) - (farbe.blue >> 8);
        const SInt32 d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            index = SInt16(i);
        }
    }
    return index;
}

}  // namespace pv::tools

void Farbensetzen(Bildrec* bild, bool mitmuster) {
    if (!bild) return;
    RGBForeColor(&bild->Vordergrundfarbe);
    RGBBackColor(&bild->Hintergrundfarbe);
    if (mitmuster) {
        Pattern muster{};
        // An index of 0 or below falls back to pattern 1.
        GetIndPattern(&muster, 0, SInt16(bild->Musterindex > 0 ? bild->Musterindex : 1));
        PenPat(&muster);
    }
}

void Farbenzuruecksetzen(Bildrec*) {
    ForeColor(blackColor);
    BackColor(whiteColor);
    Prvsetpatblack();
}

void Farbefuerallefenstersetzen(Bildrec* bild, SInt16 vordergrundindex, RGBColor vordergrund,
                                SInt16 hintergrundindex, RGBColor hintergrund) {
    if (!G_origingParameterPtr || !G_origingParameterPtr->Editusecolorsforallwindows) return;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (b == bild) continue;
        if (b->Bildtiefe > 15) {
            b->Vordergrundindex = vordergrundindex;
            b->Vordergrundfarbe = vordergrund;
            b->Hintergrundindex = hintergrundindex;
            b->Hintergrundfarbe = hintergrund;
        } else if (b->Bildtiefe >= 1) {
            // Depth 4 searches 16 entries and depth 8 searches 256, which is also the cap for
            // depths 9 to 15. The colour stored is the palette's own, so index and colour agree.
            const SInt32 anzahl = std::min<SInt32>(SInt32(1) << b->Bildtiefe, 256);
            b->Vordergrundindex = pv::tools::Naechsterpaletteneintrag(b->Bildpalette, anzahl, vordergrund);
            b->Vordergrundfarbe = b->Bildpalette[b->Vordergrundindex];
            b->Hintergrundindex = pv::tools::Naechsterpaletteneintrag(b->Bildpalette, anzahl, hintergrund);
            b->Hintergrundfarbe = b->Bildpalette[b->Hintergrundindex];
        }
    }
}
