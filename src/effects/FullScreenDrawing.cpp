/*
 * Draws an image into a screen rectangle of the current port, once or as tiles. Dovollbildausgeben
 * works on a 32-bit copy when colour matching or an alpha channel has to change the pixels, so the
 * image keeps its own. Vollbildziel then places the picture, and for tiling Erstekachel finds the
 * tile from which rows are laid to the right and downwards.
 */
#include "effects/FullScreenDrawing.h"

#include <algorithm>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "foundation/Geometry.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace pv::effects {

Rect Vollbildziel(SInt32 breite, SInt32 hoehe, const Rect& schirm, SInt32 modus, SInt32 prozent) {
    // Rect sides are 16 bits wide; without the limit a width of 40000 would turn negative.
    auto seite = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, 0, 32767)); };
    Rect ziel{0, 0, seite(hoehe), seite(breite)};
    switch (modus) {
        case kVollbildverkleinern: AinBZentrierenMitScale(ziel, schirm); break;
        case kVollbildeinpassen:
            AinBZentrierenMitScale(ziel, schirm);
            Ainbvergroessern(ziel, schirm);
            break;
        case kVollbildfaktor2: Ainbfaktor2(ziel, schirm); break;
        case kVollbildprozent:
            // The product is formed in 64 bits so that large percentages cannot overflow before
            // the division. An image of 400 x 300 at 50 percent gives 200 x 150.
            ziel = Rect{0, 0, seite(SInt32(SInt64(hoehe) * prozent / 100)), seite(SInt32(SInt64(breite) * prozent / 100))};
            AinBZentrierenMitScale(ziel, schirm);
            break;
        default: break;
    }
    return ziel;
}

Rect Erstekachel(Rect ziel, const Rect& schirm) {
    const SInt32 b = ziel.right - ziel.left, h = ziel.bottom - ziel.top;
    if (b <= 0 || h <= 0) return ziel;
    // The division rounds up. With the target at 100, the screen at 0 and a tile width of 30, (100
    // + 29) / 30 = 4 steps move the left edge to -20, so no gap remains at the screen's edge.
    const SInt32 links = ziel.left > schirm.left ? (ziel.left - schirm.left + b - 1) / b : 0;
    const SInt32 oben = ziel.top > schirm.top ? (ziel.top - schirm.top + h - 1) / h : 0;
    OffsetRect(&ziel, SInt16(-links * b), SInt16(-oben * h));
    return ziel;
}

}  // namespace pv::effects

void Dovollbildausgeben(Bildrec* bild, const Rect& schirm, bool kacheln, SInt32 modus, SInt32 prozent) {
    if (!bild || !bild->Bildgworld || bild->Bildbreite < 1 || bild->Bildhoehe < 1) return;
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&port, &geraet);
    if (!port) return;
    const bool abgleichen =
        bild->Farbprofilaktiv && G_origingParameterPtr && G_origingParameterPtr->Displayusecolormatching != 0;
    GWorldPtr quelle = bild->Bildgworld;
    GWorldPtr kopie = nullptr;
    const Rect bildrect{0, 0, SInt16(std::min<SInt32>(bild->Bildhoehe, 32767)),
                        SInt16(std::min<SInt32>(bild->Bildbreite, 32767))};
    // If the copy cannot be made, the image is drawn directly, without matching or blending.
    if ((abgleichen || bild->Alphagworld) &&
        PrvNewGWorld(&kopie, bild->Bildbreite, bild->Bildhoehe, 32, nullptr) == noErr && kopie) {
        {
            pv::bridges::GWorldLock a(quelle), b(kopie);
            CopyBits(GetPortBitMapForCopyBits(quelle), GetPortBitMapForCopyBits(kopie), &bildrect, &bildrect, srcCopy,
                     nullptr);
        }
        if (abgleichen) PrvMatchGWorldToDisplay(kopie, nullptr, bild->Farbprofilspec);
        // Blending follows the matching, so the white behind transparent pixels is not
        // colour-matched itself.
        if (bild->Alphagworld) Doflattengworlds(kopie, bild->Alphagworld, 255, 255, 255);
        quelle = kopie;
    }
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    // QuickDraw tints copied pixels with the port's colours; black on white leaves them unchanged.
    // The caller may have set another background colour for erasing.
    RGBForeColor(&schwarz);
    RGBBackColor(&weiss);
    const Rect ziel = pv::effects::Vollbildziel(bild->Bildbreite, bild->Bildhoehe, schirm, modus, prozent);
    if (!kacheln) {
        PrvCopyGWorldScaled(quelle, port, &bildrect, &ziel, 2);
    } else if (ziel.right > ziel.left && ziel.bottom > ziel.top) {
        RgnHandle alt = NewRgn();
        // Tiles reach beyond the screen rectangle, so drawing is clipped to it and the port's old
        // clip is put back afterwards.
        GetClip(alt);
        ClipRect(&schirm);
        const SInt16 b = SInt16(ziel.right - ziel.left), h = SInt16(ziel.bottom - ziel.top);
        const Rect erste = pv::effects::Erstekachel(ziel, schirm);
        for (Rect zeile = erste; zeile.top < schirm.bottom; OffsetRect(&zeile, 0, h))
            for (Rect kachel = zeile; kachel.left < schirm.right; OffsetRect(&kachel, b, 0))
                PrvCopyGWorldScaled(quelle, port, &bildrect, &kachel, 2);
        SetClip(alt);
        DisposeRgn(alt);
    }
    if (kopie) PrvDisposeGWorld(&kopie);
}
