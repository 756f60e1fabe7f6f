/*
 * Fades the border of an image or selection by painting nested grey shapes into the alpha channel,
 * each one pixel inside the last. Ausfransenfilter takes width and kind from the dialog or from
 * its arguments, copies the selected shape before the selection is closed, and makes sure of
 * 32-bit pixels and an alpha channel before Ringemalen paints. The channel then goes into byte 0
 * of the pixels, where Hintergrundmischen reads it if the fade is to be blended into the
 * background colour.
 */
#include "effects/Fringe.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

enum : SInt16 { kOk = 1, kAbbrechen = 2, kBreite = 4, kTransparent = 5, kHintergrund = 6 };

// Asks for width and kind; false after Cancel.
bool Dialog(Parameterrec& p) {
    SInt32& position = G_dialogposptr->pos[kAusfransendialogposslot];
    DialogRef d = Modalzeichnennoshow(kAusfransendialogid, position);
    if (!d) return false;
    Integersetzen(d, kBreite, p.Editausfransenpixel);
    Itemtextselektieren(d, kBreite);
    Radiobuttons(d, kTransparent, kHintergrund, p.Editausfransenkind == 1 ? kHintergrund : kTransparent);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kTransparent || item == kHintergrund) Radiobuttons(d, kTransparent, kHintergrund, item);
    } while (item != kOk && item != kAbbrechen);
    // Only OK writes the fields back; Cancel leaves the stored width and kind alone.
    if (item == kOk) {
        p.Editausfransenkind = Controlstatusholen(d, kHintergrund) ? 1 : 0;
        p.Editausfransenpixel = Integerholen(d, kBreite);
    }
    ModalLoeschen(d, position);
    return item == kOk;
}

// The rings: from the area's edge inwards, grey from white (transparent) to
// black (opaque) over `breite` rings, each 1 pixel inside the last.
void Ringemalen(GWorldPtr alpha, RgnHandle region, Rect rechteck, SInt32 breite) {
    GWorldRetten();
    PrvSetGWorld(alpha);
    pv::bridges::GWorldLock sperre(alpha);
    // Each shape covers the inside of the one before, so just a one-pixel ring of every grey stays
    // visible. With breite 5 the greys are 255, 204, 153, 102, 51 and 0, and the last shape fills
    // the whole interior with opaque black. breite must not be 0 because it is the divisor.
    for (SInt32 n = breite; n >= 0; --n) {
        const UInt16 g = UInt16(std::lround(double(n) / breite * 255) * 257);
        const RGBColor grau{g, g, g};
        RGBForeColor(&grau);
        if (region) {
            PaintRgn(region);
            InsetRgn(region, 1, 1);
        } else {
            // The corner ovals shrink with n, so the corners are roundest at the outer edge and
            // square at the innermost shape.
            PaintRoundRect(&rechteck, SInt16(n), SInt16(n));
            InsetRect(&rechteck, 1, 1);
        }
    }
    ForeColor(blackColor);
    GWorldRestaurieren();
}

// Pixels that are not fully opaque blended over the colour.
void Hintergrundmischen(GWorldPtr gw, const RGBColor& farbe) {
    pv::bridges::GWorldLock sperre(gw);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
    const int b[3] = {farbe.red >> 8, farbe.green >> 8, farbe.blue >> 8};
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* p = basis + rb * std::size_t(y);
        for (SInt32 x = 0; x < w; ++x, p += 4) {
            const int a = p[0];
            if (a >= 255) continue;
            // Here 255 in byte 0 means opaque, while in the rings black is opaque. With a = 51, a
            // background of 200 and a pixel of 100 the result is (204 * 200 + 100 * 51) / 255 =
            // 180. Byte 0 itself stays as it is.
            for (int c = 0; c < 3; ++c) p[1 + c] = UInt8(((255 - a) * b[c] + p[1 + c] * a) / 255);
        }
    }
}

}  // namespace

OSErr Ausfransenfilter(Bildrec* bild, bool batch, SInt32 art, SInt32 breite, const RGBColor& farbe) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || bild->Bildbreite < 1 || bild->Bildhoehe < 1)
        return paramErr;
    Parameterrec& p = *G_origingParameterPtr;
    bool weiter = true;
    if (batch) {
        // The arguments go into the shared settings because the code below reads width and kind
        // only from there; they remain set after the call.
        p.Editausfransenkind = art;
        p.Editausfransenpixel = breite;
        bild->Hintergrundfarbe = farbe;
    } else {
        weiter = G_dialogposptr && Dialog(p);
    }
    Bereichstest(p.Editausfransenpixel, 5, 300);
    if (!weiter) return noErr;
    const SInt32 ringe = p.Editausfransenpixel;

    // The area, taken before the selection ends.
    RgnHandle region = nullptr;
    // Without a selection the whole image is the area. QuickDraw rectangles have 16-bit
    // coordinates, hence the limit of 0x7FFF.
    Rect rechteck{0, 0, SInt16(std::min<SInt32>(bild->Bildhoehe, 0x7FFF)), SInt16(std::min<SInt32>(bild->Bildbreite, 0x7FFF))};
    if (bild->Markierungsregion) {
        const PrvLongRect& m = bild->Markierungsrect;
        // A selection with its own pixels is faded along its bounding rectangle, others along
        // their outline. The region is kept relative to the selection's corner, so the copy is
        // moved to image coordinates; it is a copy because Ringemalen shrinks it.
        if (bild->Markierungsgworld) {
            rechteck = Rect{SInt16(m.top), SInt16(m.left), SInt16(m.bottom), SInt16(m.right)};
        } else if ((region = NewRgn()) != nullptr) {
            CopyRgn(bild->Markierungsregion, region);
            OffsetRgn(region, SInt16(m.left), SInt16(m.top));
        }
    }
    if (!batch) {
        Markierungloeschen(bild, true, true);
        Bildretten(bild, kUndotextausfransen, 8 + kUndoinhaltpixel, true);
    }
    OSErr status = noErr;
    // The channel is dropped after a depth change, so the next step creates a fresh one.
    if (bild->Bildtiefe != 32) {
        if (!Pixmapnach32bit(bild, false, 0, batch ? 1 : 0)) status = memFullErr;
        else Alphakanalentfernen(bild);
    }
    // A new channel starts white, which leaves everything outside the painted area transparent. An
    // existing channel keeps its values there.
    if (status == noErr && !bild->Alphagworld) {
        if (Alphagworld32biterzeugen(bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, bild->Bildbreite,
                                     bild->Bildhoehe))
            PrvEraseWhiteGWorld(bild->Alphagworld);
        else
            status = memFullErr;
    }
    if (status == noErr) {
        Ringemalen(bild->Alphagworld, region, rechteck, ringe);
        Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
        if (p.Editausfransenkind == 1) {
            Hintergrundmischen(bild->Bildgworld, bild->Hintergrundfarbe);
            Alphakanalentfernen(bild);
        }
    }
    if (region) DisposeRgn(region);
    if (!batch) {
        Bildgeaendert(bild, true, true, true, false);
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    }
    return status;
}
