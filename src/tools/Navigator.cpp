/*
 * Opens and closes the navigator palette, fills it from a cached thumbnail and turns a drag of its
 * frame into scroll offsets. Recalculatereferenzfenster builds the thumbnail in Referenzgworld at
 * the size given by Referenzdestrectberechnen; Redrawreferenzfenster copies it to the window and
 * has it built first when there is none. During a drag, Klickinreferenzfenster takes each new
 * mouse position through Referenzrahmenhalten and Referenzoffsetsberechnen and stores the result
 * in Srcoffsetx and Srcoffsety before the image window is redrawn. Drawing, rebuilding and
 * dragging do nothing unless NavigatorOffen holds.
 */
#include "tools/Navigator.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/PalettePlacement.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/Rulers.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"

namespace {

constexpr SInt16 kReferenztitel = 495;  // program string: the palette's title
constexpr SInt16 kZiehcursor = 150;
constexpr SInt32 kScrollbalken = 15;
constexpr SInt16 kNavigatorDitherkopie = 64;
// ditherCopy plus QuickDraw's transparent mode, 64 + 36 = 100: source pixels in the background
// colour are left out of the copy.
constexpr SInt16 kTransparentdither = 100;

// A stored pointer alone does not count as open: the window must still be valid, so a stale
// Referenzfenster reads as closed.
bool NavigatorOffen(const Bildrec* bild) {
    return bild && bild->Referenzfenster && IsValidWindowPtr(bild->Referenzfenster);
}

// The frame drawn while dragging: one point wide, exclusive-or.
void Ziehrahmen(WindowRef fenster, const Rect& r) {
    // Exclusive-or makes a second call with the same rectangle restore the pixels, so calls must
    // come in pairs with nothing redrawn beneath them in between.
    Prvsetportvonwindow(fenster);
    PenNormal();
    PenMode(patXor);
    FrameRect(&r);
    PenNormal();
    PrvFlushWindow(fenster);
}

}  // namespace

namespace pv::tools {

// With a preview from 0 to 150, a frame from 20 to 60 moved by -30 lands at -10 to 30 and is
// pushed back to 0 to 40, keeping its width of 40.
Rect Referenzrahmenhalten(Rect r, SInt32 dh, SInt32 dv, const Rect& p) {
    OffsetRect(&r, SInt16(dh), SInt16(dv));
    // Along each axis: a frame wider than the preview takes the preview's
    // extent; otherwise it is pushed back inside from whichever side it left.
    if (r.right - r.left >= p.right - p.left) {
        r.left = p.left;
        r.right = p.right;
    } else if (r.left < p.left) {
        OffsetRect(&r, SInt16(p.left - r.left), 0);
    } else if (r.right > p.right) {
        OffsetRect(&r, SInt16(p.right - r.right), 0);
    }
    if (r.bottom - r.top >= p.bottom - p.top) {
        r.top = p.top;
        r.bottom = p.bottom;
    } else if (r.top < p.top) {
        OffsetRect(&r, 0, SInt16(p.top - r.top));
    } else if (r.bottom > p.bottom) {
        OffsetRect(&r, 0, SInt16(p.bottom - r.bottom));
    }
    return r;
}

// For an image 1000 wide in a preview 100 wide, with 400 image pixels visible, maxx is 600. A
// frame starting 25 into the preview gives 25 * 1000 / 100 = 250; one touching the right edge
// gives 600 directly. An image smaller than the window gives a maximum of 0, so it stays at offset
// 0.
void Referenzoffsetsberechnen(const Bildrec* bild, const Rect& p, const Rect& r, SInt32& x, SInt32& y) {
    const SInt32 pw = std::max(1, p.right - p.left), ph = std::max(1, p.bottom - p.top);
    const SInt32 maxx = std::max<SInt32>(0, bild->Bildbreite - pv::windows::Sichtbarebildpixelachse(bild, false));
    const SInt32 maxy = std::max<SInt32>(0, bild->Bildhoehe - pv::windows::Sichtbarebildpixelachse(bild, true));
    // The far edge is the image's end exactly, whatever the rounding of the
    // preview's scale.
    x = r.right >= p.right ? maxx : Prvroundtol(double(r.left - p.left) * bild->Bildbreite / pw);
    y = r.bottom >= p.bottom ? maxy : Prvroundtol(double(r.top - p.top) * bild->Bildhoehe / ph);
    x = std::clamp<SInt32>(x, 0, maxx);
    y = std::clamp<SInt32>(y, 0, maxy);
}

}  // namespace pv::tools

void Referenzfenstertoggeln(Bildrec* bild) {
    if (!bild) return;
    bild->Tabversteckt = 0;
    if (NavigatorOffen(bild)) {
        Prvfensterloeschen(bild->Referenzfenster);
        // The thumbnail goes with the window; the next opening builds a new one at its first
        // drawing.
        PrvDisposeGWorld(&bild->Referenzgworld);
        return;
    }
    bild->Referenzfenster = nullptr;
    Point pos{};
    Referenzoptimaleposition(bild, pos);
    // Rect takes top, left, bottom, right, hence v before h.
    const Rect r{pos.v, pos.h, SInt16(pos.v + kReferenzgroesse), SInt16(pos.h + kReferenzgroesse)};
    Str255 titel;
    Stringholen(kReferenztitel, titel);
    bild->Referenzfenster = Prvfenstererzeugen(titel, r, false, false);
    if (!bild->Referenzfenster) return;
    const Parameterrec& p = *G_origingParameterPtr;
    // A remembered position replaces the computed one only if the preference asks for it and the
    // position is visible. The on-screen correction comes after both cases, and the window is
    // shown only then, so it does not jump.
    if (p.Displayfixedtoolwindows && Fensterpositionvisible(p.Windowpositionreference))
        Fensterpositionsetzen(bild->Referenzfenster, p.Windowpositionreference, false);
    Paletteaufdemschirmhalten(bild->Referenzfenster);
    Prvfenstershow(bild->Referenzfenster);
    Prvsetportvonwindow(bild->Referenzfenster);
    Invalfenster(bild->Referenzfenster);
}

void Recalculatereferenzfenster(Bildrec* bild, bool invalidieren) {
    if (!NavigatorOffen(bild)) return;
    // The old copy is dropped before any check, so an early return leaves no outdated thumbnail
    // behind, and the next redraw tries to build one again.
    PrvDisposeGWorld(&bild->Referenzgworld);
    if (!bild->Bildgworld || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return;
    Rect vorschau;
    Referenzdestrectberechnen(bild, &vorschau);
    const SInt32 breite = vorschau.right - vorschau.left, hoehe = vorschau.bottom - vorschau.top;
    if (breite < 1 || hoehe < 1) return;
    // The buffer has the preview's own size, so that drawing it is one copy
    // without a second scaling.
    if (PrvNewGWorld(&bild->Referenzgworld, breite, hoehe, 32, nullptr) != noErr) {
        // Redrawreferenzfenster tests for null and then draws the frame without a thumbnail.
        bild->Referenzgworld = nullptr;
        return;
    }
    Mausformsetzen(kMausformUhr);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    {
        // The lock on the image's buffer lasts to the end of this block, and so covers the whole
        // copy.
        pv::bridges::GWorldLock bildlock(bild->Bildgworld);
        PrvLockGWorld(bild->Referenzgworld);
        PrvEraseWhiteGWorld(bild->Referenzgworld);
        SInt32 index = 0;
        RGBColor transparent{};
        bool zeigen = false;
        Transparentdatenholen(bild, index, transparent, zeigen);
        const Rect ziel{0, 0, SInt16(hoehe), SInt16(breite)};
        SetGWorld(bild->Referenzgworld, nullptr);
        if (zeigen) {
            // The pattern has to be laid down before the copy: the transparent mode skips source
            // pixels in the background colour, and what lies beneath them shows through.
            Transparentpatternausgeben(ziel);
            RGBBackColor(&transparent);
        }
        Rect quelle;
        GetPortBounds(bild->Bildgworld, &quelle);
        Prvcopybitsgworldtogworld(bild->Bildgworld, bild->Referenzgworld, quelle, ziel,
                                  zeigen ? kTransparentdither : kNavigatorDitherkopie, nullptr);
        // CopyBits and the erase calls use the port's background colour, so the transparent colour
        // must not stay set.
        BackColor(whiteColor);
        PrvUnlockGWorld(bild->Referenzgworld);
    }
    SetPort(alt);
    Mausformsetzen(kMausformPfeil);
    // A caller that is already drawing passes false; invalidating there would ask for another
    // update of the window just being drawn.
    if (invalidieren) Invalfenster(bild->Referenzfenster);
}

void Invaldetailuebersichtfenster(Bildrec* bild) {
    if (!bild) return;
    // -1 is no image coordinate, so it stands for no position shown.
    bild->Detailletztex = bild->Detailletztey = -1;
    Recalculatereferenzfenster(bild, true);
}

void Redrawreferenzfenster(Bildrec* bild) {
    if (!NavigatorOffen(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Prvsetportvonwindow(bild->Referenzfenster);
    Rect port;
    Prvgetwindowrect(bild->Referenzfenster, &port);
    BackColor(whiteColor);
    EraseRect(&port);
    Rect vorschau;
    Referenzdestrectberechnen(bild, &vorschau);
    if (bild->Bildausgegraut) {
        Pattern grau;
        GetQDGlobalsLightGray(&grau);
        FillRect(&vorschau, &grau);
    } else {
        // The build switches ports while it works, which is why the palette's port is set again
        // before the copy.
        if (!bild->Referenzgworld) Recalculatereferenzfenster(bild, false);
        if (bild->Referenzgworld) {
            Prvsetportvonwindow(bild->Referenzfenster);
            PrvLockGWorld(bild->Referenzgworld);
            Rect quelle;
            GetPortBounds(bild->Referenzgworld, &quelle);
            Prvcopybitsgworldtowindowptr(bild->Referenzgworld, bild->Referenzfenster, quelle, vorschau, srcCopy,
                                         nullptr);
            PrvUnlockGWorld(bild->Referenzgworld);
        }
    }
    Referenzrahmen(bild);
    SetPort(alt);
}

void Klickinreferenzfenster(Bildrec* bild, Point where, bool, const EventRecord&) {
    if (!NavigatorOffen(bild) || !bild->Bildfenster) return;
    WindowRef fenster = bild->Referenzfenster;
    Rect vorschau, rahmen;
    Referenzdestrectberechnen(bild, &vorschau);
    Referenzsichtbarrect(bild, vorschau, &rahmen);
    // Only a click inside the frame starts a drag; elsewhere in the thumbnail nothing happens.
    if (!PtInRect(where, &rahmen)) return;
    Referenzrahmen(bild);
    Mausformsetzen(kZiehcursor);
    Prvsetportvonwindow(fenster);
    Point maus = where;
    // A start value no real mouse position is expected to have, so the first pass runs even if the
    // mouse has not moved.
    Point letzte{SInt16(-32768), SInt16(-32768)};
    while (StillDown()) {
        Prvsetportvonwindow(fenster);
        GetMouse(&maus);
        if (maus.h == letzte.h && maus.v == letzte.v) continue;
        letzte = maus;
        // The distance is taken from the click and applied to the frame as it was then, not to the
        // last position. Rounding cannot add up, and a mouse that went past the edge picks the
        // frame up again at the same spot on its way back.
        const Rect neu = pv::tools::Referenzrahmenhalten(rahmen, maus.h - where.h, maus.v - where.v, vorschau);
        Ziehrahmen(fenster, neu);
        SInt32 x = 0, y = 0;
        pv::tools::Referenzoffsetsberechnen(bild, vorschau, neu, x, y);
        // Several frame positions can give the same offsets, for example when the whole image is
        // visible; the costly redraw is then skipped.
        if (x != bild->Srcoffsetx || y != bild->Srcoffsety) {
            bild->Srcoffsetx = x;
            bild->Srcoffsety = y;
            Bildoffsetsueberpruefen(bild, false);
            Bildcontrolszeichnen(bild, true);
            Fensterinhaltzeichnen(bild, false);
            PrvFlushWindow(bild->Bildfenster);
        }
        // Takes away the frame drawn above, after the image window has followed. Both calls need
        // the same rectangle.
        Ziehrahmen(fenster, neu);
    }
    Mausformsetzen(kMausformPfeil);
    Referenzrahmen(bild);
    PrvFlushWindow(fenster);
}

void Offscreenreferzeugen(SInt32, SInt32, SInt16, Rect quellrect, GWorldPtr quelle, GWorldPtr ziel, Rect zielrect,
                          bool transparent, RGBColor hintergrund, SInt16 modus) {
    if (!quelle || !ziel) return;
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&altport, &altgeraet);
    SetGWorld(ziel, nullptr);
    if (transparent) {
        PrvEraseWhiteGWorld(ziel);
        RGBBackColor(&hintergrund);
        // `transparent` counts as 1 here, so the mode rises by 36: srcCopy (0) becomes transparent
        // (36) and dither copy (64) becomes 100.
        modus = SInt16(modus + transparent * 36);
    }
    Prvcopybitsgworldtogworld(quelle, ziel, quellrect, zielrect, modus, nullptr);
    BackColor(whiteColor);
    // Port and device were saved together and go back together, so the caller's drawing target is
    // unchanged.
    SetGWorld(altport, altgeraet);
}
