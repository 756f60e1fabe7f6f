/*
 * Maps image pixels to the 16-bit coordinates of an image window and uses the results to clip,
 * fill and draw there. Zielrechteckfuerbildfenster does the mapping for the slice frames, and
 * Bildfenstersichtbarrect limits the content size that Fensterinhaltbreitehoehe reports.
 * Sliceframeszeichnen selects the window's port itself and puts the old one back. Bildclippen,
 * Evtlgraufuellen and Frameinaktbildzeichnen work in the current port, so their callers must have
 * set it.
 */
#include "tools/WindowDrawingHelpers.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "foundation/FilmKinds.h"
#include "foundation/Prvgrafik.h"
#include "prefs/Parameterrec.h"
#include "records/FilmFrameRecords.h"
#include "records/Bildrec.h"
#include "windows/ImageScrolling.h"

namespace {

constexpr SInt32 kWindowDrawingHelpersScrollbalken = 15;
constexpr SInt16 kDitherkopie = 64;

// Halves round away from zero. A coordinate beyond 16 bits, as a high zoom can give, stays at the
// limit (40000 becomes 32767) instead of wrapping round to the opposite side of the window.
SInt16 Runden(double v) { return SInt16(std::clamp<long>(std::lround(v), -32768, 32767)); }

bool Details() { return G_origingParameterPtr && G_origingParameterPtr->Displayshowdetailsinwindow != 0; }

}  // namespace

// Overwrites r in place, so callers pass a copy of a stored rectangle. With Srcoffsetx 4,
// Zoomfaktorx 2 and Destoffsetx 5, a left edge of 10 becomes (10 - 4) * 2 + 5 = 17. Each edge is
// rounded on its own, so image rectangles that share an edge still share it in the window.
void Zielrechteckfuerbildfenster(const Bildrec* bild, Rect& r) {
    if (!bild) return;
    r.left = Runden((r.left - bild->Srcoffsetx) * bild->Zoomfaktorx + bild->Destoffsetx);
    r.right = Runden((r.right - bild->Srcoffsetx) * bild->Zoomfaktorx + bild->Destoffsetx);
    r.top = Runden((r.top - bild->Srcoffsety) * bild->Zoomfaktory + bild->Destoffsety);
    r.bottom = Runden((r.bottom - bild->Srcoffsety) * bild->Zoomfaktory + bild->Destoffsety);
}

void Gifframeberechnen(const Bildrec* bild, Rect& r) {
    r = Rect{};
    if (!bild || !Filmworkslikegif(bild) || !bild->Filmframes) return;
    // The entries are counted from the handle's size, so a frame index beyond the stored table
    // leaves r empty.
    const SInt32 anzahl = SInt32(GetHandleSize(bild->Filmframes) / SInt32(sizeof(Filmframeeintrag)));
    if (bild->Filmaktuellesframe < 0 || bild->Filmaktuellesframe >= anzahl) return;
    const PrvLongRect& f = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[bild->Filmaktuellesframe].Framerect;
    Zielrechteckbestimmen(bild, f.left, f.top, f.right, f.bottom, &r);
}

void Bildfenstersichtbarrect(const Bildrec* bild, Rect& r) {
    if (!bild) return;
    const SInt32 b = std::lround(bild->Bildbreite * bild->Zoomfaktorx);
    const SInt32 h = std::lround(bild->Bildhoehe * bild->Zoomfaktory);
    // Compared in 32 bits and narrowed only when the sum lies below the present edge, so a hugely
    // zoomed image cannot wrap. A 300 pixel wide image at zoom 0.5 cuts 0..400 down to 0..150.
    if (r.left + b < r.right) r.right = SInt16(r.left + b);
    if (r.top + h < r.bottom) r.bottom = SInt16(r.top + h);
}

void Fensterinhaltbreitehoehe(const Bildrec* bild, SInt32& breite, SInt32& hoehe) {
    breite = hoehe = 0;
    if (!bild || !bild->Bildfenster) return;
    Rect port{};
    GetWindowPortBounds(bild->Bildfenster, &port);
    // The rectangle starts at 0, 0, so its right and bottom are already the sizes; a window
    // smaller than the scroll bars gives 0 rather than a negative size.
    Rect r{0, 0, SInt16(std::max(0, port.bottom - port.top - kWindowDrawingHelpersScrollbalken)),
           SInt16(std::max(0, port.right - port.left - kWindowDrawingHelpersScrollbalken))};
    Bildfenstersichtbarrect(bild, r);
    breite = r.right - r.left;
    hoehe = r.bottom - r.top;
}

void Bildclippen(const Bildrec* bild, bool nurbild) {
    if (!bild || !bild->Bildfenster) return;
    Rect r{};
    if (nurbild) {
        Getbildrectohnefusszeile(bild, &r);
        r.right = SInt16(r.right - kWindowDrawingHelpersScrollbalken);
        r.bottom = SInt16(r.bottom - kWindowDrawingHelpersScrollbalken);
    } else {
        GetWindowPortBounds(bild->Bildfenster, &r);
    }
    // Replaces the port's clip without saving it; a caller that needs the old one must keep it.
    ClipRect(&r);
}

void Bildfensterrecttesten(Rect& rect, bool behalten) {
    if (behalten) return;
    const SInt32 minBreite = Details() ? 476 : 276;
    // The top left corner stays and the rectangle grows right and down: without details, 10..200
    // becomes 10..286.
    if (rect.right - rect.left < minBreite) rect.right = SInt16(rect.left + minBreite);
    if (rect.bottom - rect.top <= 195) rect.bottom = SInt16(rect.top + 196);
}

// The classic bar places its buttons and the horizontal scroll bar by this value, so it must match
// the field widths drawn there. The buttons start at the result less 61: 108 gives 47, just past
// the zoom field and its icon (31 + 16). A page field adds 48, and details add 132 in both cases.
SInt32 Bildbottominfobreitebestimmen(const Bildrec* bild) {
    if (!bild || bild->Fussleistevorhanden) return 0;
    // Four blanks and zero both mean no animation. This test comes first, so an animation ignores
    // its page count.
    if (bild->Filmtyp != FourCC("    ") && bild->Filmtyp != 0) return Details() ? 352 : 220;
    return (bild->Seitenanzahl > 0 ? 156 : 108) + (Details() ? 132 : 0);
}

void Evtlgraufuellen(Bildrec* bild, Rect fenster, Rect bildrect) {
    // With equal rectangles nothing shows around the image, so the tiled copies are skipped too.
    if (!bild || EqualRect(&fenster, &bildrect)) return;
    RgnHandle aussen = NewRgn();
    RgnHandle innen = NewRgn();
    if (aussen && innen) {
        RectRgn(aussen, &fenster);
        RectRgn(innen, &bildrect);
        DiffRgn(aussen, innen, aussen);
        RGBColor farbe = G_origingParameterPtr ? G_origingParameterPtr->Picturecolorframe : RGBColor{0x8000, 0x8000, 0x8000};
        RGBForeColor(&farbe);
        PaintRgn(aussen);
        ForeColor(blackColor);
    }
    if (aussen) DisposeRgn(aussen);
    if (innen) DisposeRgn(innen);
    if (!G_origingParameterPtr || !G_origingParameterPtr->Displaytiled || !bild->Bildgworld || !bild->Bildfenster ||
        EmptyRect(&bildrect))
        return;
    // Copies of the image around it, so that its continuation across the
    // edges can be judged: below, right, below right, above right, above,
    // above left, left, below left.
    RgnHandle altclip = NewRgn();
    if (altclip) GetClip(altclip);
    // The copies may reach past the window rectangle or the bounds of the old clip, so drawing is
    // limited to the overlap of both until the old clip returns at the end.
    Rect clip = fenster;
    if (altclip) {
        Rect a{};
        GetRegionBounds(altclip, &a);
        SectRect(&clip, &a, &clip);
    }
    ClipRect(&clip);
    const SInt32 w = std::lround(bild->Bildbreite * bild->Zoomfaktorx);
    const SInt32 h = std::lround(bild->Bildhoehe * bild->Zoomfaktory);
    // Where the image's own left edge lies, even when scrolled out of view: with bildrect.left 0,
    // Srcoffsetx 50 and zoom 2 it is -100, so the copy to the right of a 600 wide zoomed image
    // starts at 500.
    const SInt32 x0 = bildrect.left - std::lround(bild->Srcoffsetx * bild->Zoomfaktorx);
    const SInt32 y0 = bildrect.top - std::lround(bild->Srcoffsety * bild->Zoomfaktory);
    Rect quelle{};
    GetPortBounds(bild->Bildgworld, &quelle);
    constexpr int kLagen[8][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    pv::bridges::GWorldLock lock(bild->Bildgworld);
    for (const auto& l : kLagen) {
        const SInt32 x = x0 + l[0] * w, y = y0 + l[1] * h;
        // Copies wholly outside the 16-bit coordinates are left out.
        if (x > 32767 || y > 32767 || x + w < -32768 || y + h < -32768) continue;
        const Rect ziel{Runden(y), Runden(x), Runden(double(y) + h), Runden(double(x) + w)};
        Prvcopybitsgworldtowindowptr(bild->Bildgworld, bild->Bildfenster, quelle, ziel, kDitherkopie, nullptr);
    }
    if (altclip) {
        SetClip(altclip);
        DisposeRgn(altclip);
    }
}

void Frameinaktbildzeichnen(Rect r, bool ecken, bool kanten) {
    ForeColor(blackColor);
    BackColor(whiteColor);
    Prvsetpatgray();
    PenMode(patXor);
    FrameRect(&r);
    if (ecken) {
        // The handles start one pixel inside the frame, because in exclusive-or an overlap with
        // its line would erase both. FrameRect uses the current pen size, which must therefore be
        // 1 x 1 here.
        const Rect griffe[4] = {
            {SInt16(r.top + 1), SInt16(r.left + 1), SInt16(r.top + 6), SInt16(r.left + 6)},
            {SInt16(r.top + 1), SInt16(r.right - 6), SInt16(r.top + 6), SInt16(r.right - 1)},
            {SInt16(r.bottom - 6), SInt16(r.left + 1), SInt16(r.bottom - 1), SInt16(r.left + 6)},
            {SInt16(r.bottom - 6), SInt16(r.right - 6), SInt16(r.bottom - 1), SInt16(r.right - 1)},
        };
        for (const Rect& g : griffe) PaintRect(&g);
        // Edge handles appear only together with corner handles. For left 10 and right 50 the
        // middle is 30 and the handle covers 27..33.
        if (kanten) {
            const SInt16 mh = SInt16((r.left + r.right) / 2), mv = SInt16((r.top + r.bottom) / 2);
            const Rect mitten[4] = {
                {SInt16(r.top + 1), SInt16(mh - 3), SInt16(r.top + 6), SInt16(mh + 3)},
                {SInt16(r.bottom - 6), SInt16(mh - 3), SInt16(r.bottom - 1), SInt16(mh + 3)},
                {SInt16(mv - 3), SInt16(r.left + 1), SInt16(mv + 3), SInt16(r.left + 6)},
                {SInt16(mv - 3), SInt16(r.right - 6), SInt16(mv + 3), SInt16(r.right - 1)},
            };
            for (const Rect& g : mitten) PaintRect(&g);
        }
    }
    PenMode(patCopy);
    Prvsetpatblack();
}

void Sliceframeszeichnen(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || !bild->Slices || bild->Sliceanzahl <= 0) return;
    // The smaller of the stored count and what the handle really holds, so the loop cannot read
    // past the block.
    const SInt32 anzahl =
        std::min<SInt32>(bild->Sliceanzahl, SInt32(GetHandleSize(bild->Slices) / SInt32(sizeof(Sliceeintrag))));
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Bildfenster);
    for (SInt32 i = 0; i < anzahl; ++i) {
        Rect r = reinterpret_cast<const Sliceeintrag*>(*bild->Slices)[i].rechteck;
        Zielrechteckfuerbildfenster(bild, r);
        // Only the current slice gets edge handles. To remove the frames by drawing again, scroll
        // position, zoom and current slice must be unchanged.
        Frameinaktbildzeichnen(r, true, i == bild->Sliceaktuell);
    }
    if (bild->Slicereferenzgesetzt) {
        // The reference point: a cross in the same grey exclusive-or pattern.
        Rect p{SInt16(std::clamp<SInt32>(bild->Slicereferenzv, -32000, 32000)),
               SInt16(std::clamp<SInt32>(bild->Slicereferenzh, -32000, 32000)), 0, 0};
        // A one pixel rectangle lets the point use the same conversion; only its top left is read
        // afterwards. The limit of 32000 leaves room for the added 1.
        p.bottom = SInt16(p.top + 1);
        p.right = SInt16(p.left + 1);
        Zielrechteckfuerbildfenster(bild, p);
        const SInt16 x = p.left, y = p.top;
        ForeColor(blackColor);
        BackColor(whiteColor);
        Prvsetpatgray();
        PenMode(patXor);
        // The pen hangs right and down from its position, so the strokes run one pixel before x
        // and y to centre their thickness of 3. Where they cross, the exclusive-or cancels out.
        PenSize(3, 3);
        MoveTo(SInt16(x - 7), SInt16(y - 1));
        LineTo(SInt16(x + 6), SInt16(y - 1));
        MoveTo(SInt16(x - 1), SInt16(y - 7));
        LineTo(SInt16(x - 1), SInt16(y + 6));
        PenNormal();
        Prvsetpatblack();
    }
    SetPort(alt);
}
