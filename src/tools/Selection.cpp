/*
 * Holds an image's selection as a region relative to its own rectangle, converts between window
 * points and image pixels, and passes small scroll steps on. Both directions of the conversion
 * rest on the same edge rounding, so hit tests, the rubber band and pixel picking agree. Selected
 * pixels are lent out by Pvgetselectiondata and must go back through Pvreturnselectiondata with
 * the same kopie flag, since that flag decides whether the buffers are written back and freed. New
 * areas end up in Pvsetselection, which stores the first one and unites later ones with it.
 */
#include "tools/Selection.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Offscreen.h"
#include "foundation/WindowLookup.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/ImageScrolling.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace pv::tools {

// For -2.5 the result is ceil(-3.0) = -3, for 2.5 it is floor(3.0) = 3. The clamp comes before the
// cast because converting a double beyond the 32-bit range is undefined.
SInt32 Naechste(double wert) {
    const double r = wert < 0 ? std::ceil(wert - 0.5) : std::floor(wert + 0.5);
    return SInt32(std::clamp(r, -2147483648.0, 2147483647.0));
}

// A selection from column -10 to 20 gives teil 0 to 20. With a nil image teil is left unset, so it
// may be used only after a true result.
bool Markierungimbild(const Bildrec* bild, PrvLongRect& teil) {
    if (!bild) return false;
    PrvLongRect ganz;
    PrvSetLongRect(&ganz, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    return PrvSectLongRect(&bild->Markierungsrect, &ganz, &teil) != 0;
}

}  // namespace pv::tools

using pv::tools::Naechste;

namespace {

// Region and Rect coordinates have 16 bits, so larger values stick at the limit: 40000 becomes
// 32767 instead of wrapping to -25536. Leaving out -32768 keeps the range symmetric.
short Kurz(SInt64 v) { return short(std::clamp<SInt64>(v, -32767, 32767)); }

// The window coordinate of image column (or row) x on one axis.
SInt64 Fensterkante(SInt64 x, SInt32 offset, double zoom) { return Naechste(double(x - offset) * zoom); }

// The image column (or row) whose window span holds the window coordinate d
// (measured from the content origin): the first x whose right edge lies
// beyond d. Starts from the quotient and corrects its floating-point error.
SInt32 Bildkoordinate(SInt32 d, SInt32 offset, double zoom) {
    // Written as a negated comparison so that a NaN zoom is caught along with zero and negative
    // ones before the division.
    if (!(zoom > 0)) return offset;
    double q = std::floor(double(d) / zoom) + offset;
    // The limits stay several hundred short of the 32-bit range, so the cast is defined and the
    // steps below cannot leave SInt32.
    q = std::clamp(q, -2147483000.0, 2147483000.0);
    SInt64 x = SInt64(q);
    for (int i = 0; i < 4 && Fensterkante(x, offset, zoom) > d; ++i) --x;
    // Rounding can give two columns the same edge, and the later one owns the span. At zoom 0.4
    // and offset 0, d = 1 starts at column 2; columns 2 and 3 both begin at 1 and column 4 at 2,
    // so x moves on to 3.
    for (int i = 0; i < 4 && Fensterkante(x + 1, offset, zoom) <= d; ++i) ++x;
    return SInt32(x);
}

// The selection's mask in window coordinates (nil without a selection).
RgnHandle Fenstermaske(const Bildrec* bild) {
    // The result is a new region that the caller disposes of. Nil also comes back when no region
    // can be made, which both hit tests treat as a miss.
    if (!bild || !bild->Markierungsregion) return nullptr;
    RgnHandle rgn = NewRgn();
    if (!rgn) return nullptr;
    // MapRgn changes its region in place, so it works on a copy and the stored mask stays relative
    // to the selection rectangle.
    CopyRgn(bild->Markierungsregion, rgn);
    const PrvLongRect& m = bild->Markierungsrect;
    // The mask's own frame, starting at 0, 0. A mask 10 columns wide at column 100 with zoom 2 and
    // no offsets is mapped from 0..10 to 200..220. Subtracting in 64 bits avoids overflow with
    // far-off corners.
    const Rect eigen{0, 0, Kurz(SInt64(m.bottom) - m.top), Kurz(SInt64(m.right) - m.left)};
    const Rect fenster = Fensterrechteck(bild, m.left, m.top, m.right, m.bottom);
    if (eigen.right > 0 && eigen.bottom > 0) MapRgn(rgn, &eigen, &fenster);
    return rgn;
}

void Sperren(GWorldPtr gw) {
    if (gw) PrvLockGWorld(gw);
}
void Entsperren(GWorldPtr gw) {
    if (gw) PrvUnlockGWorld(gw);
}

// Copies `quelle` (in the source buffer) onto `ziel` (in the destination)
// through the mask (destination coordinates).
void Maskiertkopieren(GWorldPtr von, GWorldPtr nach, const PrvLongRect& quelle, const PrvLongRect& ziel,
                      RgnHandle maske) {
    Sperren(von);
    Sperren(nach);
    GWorldRetten();
    PrvSetGWorld(nach);
    // QuickDraw tints copied pixels with the port's fore and back colours; black on white leaves
    // them unchanged.
    ForeColor(blackColor);
    BackColor(whiteColor);
    PrvCopyGWorldToGWorld(von, nach, &quelle, &ziel, srcCopy, maske);
    GWorldRestaurieren();
    Entsperren(nach);
    Entsperren(von);
}

}  // namespace

// Floating buffers are handed out as they are, so a caller's changes land in the selection
// directly. Otherwise the area is copied out of the image. With a nil image none of the output
// variables is set.
bool Pvgetselectiondata(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool& kopie) {
    if (!bild) return false;
    if (bild->Markierungsgworld) {
        puffer = bild->Markierungsgworld;
        alpha = bild->Markierungsmaske;
        kopie = false;
        return true;
    }
    kopie = true;
    alpha = nullptr;
    const PrvLongRect& m = bild->Markierungsrect;
    const SInt32 breite = PrvLongRectWidth(&m);
    const SInt32 hoehe = PrvLongRectHeight(&m);
    // Built in local variables because puffer and alpha may refer to the image's own floating
    // fields; these receive the new buffers after all steps have succeeded.
    GWorldPtr neu = nullptr, neualpha = nullptr;
    SInt32 status = PrvNewGWorld(&neu, breite, hoehe, SInt16(bild->Bildtiefe), bild->Bildfarbtabelle);
    if (status == 0 && neu) {
        PrvEraseWhiteGWorld(neu);
        if (bild->Alphagworld && bild->Bildtiefe == 32) {
            status = PrvNewGWorld(&neualpha, breite, hoehe, 8, bild->Alphafarbtabelle);
            if (status == 0 && neualpha) PrvEraseWhiteGWorld(neualpha);
        }
    }
    // An error status from the alpha buffer gives up the pixel buffer as well. When there is no
    // buffer but also no status, memFullErr is what the alert shows.
    if (status != 0 || !neu) {
        PrvDisposeGWorld(&neu);
        PrvDisposeGWorld(&neualpha);
        puffer = nullptr;
        Systemalrtausfuehren(SInt16(status ? status : memFullErr), Str255(), 0);
        return false;
    }
    // Only the part of the rectangle that lies in the image is read; the
    // rest of the copy stays white.
    PrvLongRect teil;
    if (bild->Bildgworld && bild->Markierungsregion && pv::tools::Markierungimbild(bild, teil)) {
        PrvLongRect ziel = teil;
        // Shifts from image to buffer coordinates. With m.left = -10 the visible part starts at
        // image column 0 and is placed at buffer column 10.
        PrvOffsetLongRect(&ziel, -m.left, -m.top);
        // The mask is relative to the selection rectangle, which is just the buffer's coordinate
        // system, so it needs no shift here.
        Maskiertkopieren(bild->Bildgworld, neu, teil, ziel, bild->Markierungsregion);
        if (neualpha) Maskiertkopieren(bild->Alphagworld, neualpha, teil, ziel, bild->Markierungsregion);
    }
    puffer = neu;
    alpha = neualpha;
    return true;
}

// Buffers of a floating selection were changed in place, so with kopie false nothing is written to
// the image; the variables are cleared and the image is marked if geaendert says so.
void Pvreturnselectiondata(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool kopie, bool geaendert) {
    if (bild && geaendert && kopie && puffer && bild->Bildgworld && bild->Markierungsregion) {
        const PrvLongRect& m = bild->Markierungsrect;
        PrvLongRect teil;
        RgnHandle maske = NewRgn();
        if (maske && pv::tools::Markierungimbild(bild, teil)) {
            CopyRgn(bild->Markierungsregion, maske);
            // The destination is now the image, so the mask is moved from selection to image
            // coordinates. This is done on a copy, as the selection keeps its relative mask.
            OffsetRgn(maske, Kurz(m.left), Kurz(m.top));
            RgnHandle bildflaeche = NewRgn();
            if (bildflaeche) {
                // Cuts the mask to the image's area. If this second region cannot be made the step
                // is skipped; quelle and teil are already cut to the image.
                Rect r{0, 0, Kurz(bild->Bildhoehe), Kurz(bild->Bildbreite)};
                RectRgn(bildflaeche, &r);
                SectRgn(maske, bildflaeche, maske);
                DisposeRgn(bildflaeche);
            }
            PrvLongRect quelle = teil;
            PrvOffsetLongRect(&quelle, -m.left, -m.top);
            Maskiertkopieren(puffer, bild->Bildgworld, quelle, teil, maske);
            if (alpha && bild->Alphagworld) Maskiertkopieren(alpha, bild->Alphagworld, quelle, teil, maske);
        }
        if (maske) DisposeRgn(maske);
    }
    // Copies are freed whether or not they were changed or could be written back, so the caller
    // has nothing left to dispose of.
    if (kopie) {
        PrvDisposeGWorld(&puffer);
        PrvDisposeGWorld(&alpha);
    }
    puffer = nullptr;
    alpha = nullptr;
    if (bild && geaendert) Bildgeaendert(bild, true, true, true, false);
}

void Regionauswaehlen(Bildrec* bild, RgnHandle region) {
    if (!bild || !region || EmptyRgn(region)) return;
    Rect box{};
    // The bounds are read before the shift, since they alone keep the position afterwards: a
    // region starting at column 30, row 20 moves to 0, 0 and box passes 30, 20 on.
    GetRegionBounds(region, &box);
    OffsetRgn(region, short(-box.left), short(-box.top));
    bild->Markierungrechteckig = false;
    Pvsetselection(bild, box.left, box.top, box.right, box.bottom, region, false);
}

// The true result says nothing about success: it also comes back for a nil image or region and
// when no region can be allocated.
bool Pvsetselection(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, RgnHandle region,
                    bool rechteckig) {
    if (!bild || !region) return true;
    PrvLongRect neu;
    PrvSetLongRect(&neu, links, oben, rechts, unten);
    if (!bild->Markierungsregion) {
        bild->Markierungsregion = NewRgn();
        if (!bild->Markierungsregion) return true;
        CopyRgn(region, bild->Markierungsregion);
        bild->Markierungsrect = neu;
        bild->Markierungrechteckig = rechteckig;
        bild->Markierungverschoben = false;
        bild->Markierungvorhanden = 1;
        return true;
    }
    // Both regions are relative to their own rectangle: the one whose
    // rectangle lies further right (or down) moves by the difference.
    const SInt32 dx = links - bild->Markierungsrect.left;
    const SInt32 dy = oben - bild->Markierungsrect.top;
    PrvLongRect vereint;
    PrvUnionLongRect(&bild->Markierungsrect, &neu, &vereint);
    // Each mask ends up relative to the united top-left corner. With the old left at 50 and the
    // new at 30, dx is -20: the old mask moves right by 20 and the new one stays, as 30 is the
    // united left.
    if (dx < 0) OffsetRgn(bild->Markierungsregion, Kurz(-SInt64(dx)), 0);
    if (dx > 0) OffsetRgn(region, Kurz(dx), 0);
    if (dy < 0) OffsetRgn(bild->Markierungsregion, 0, Kurz(-SInt64(dy)));
    if (dy > 0) OffsetRgn(region, 0, Kurz(dy));
    UnionRgn(bild->Markierungsregion, region, bild->Markierungsregion);
    bild->Markierungsrect = vereint;
    // A union counts as not rectangular, even when two rectangles happen to form a larger one.
    bild->Markierungrechteckig = false;
    bild->Markierungvorhanden = 1;
    return true;
}

void Quadratischemarkierung(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, bool behalten) {
    if (!bild) return;
    // The old selection goes before the size is checked, so a click without a drag (equal corners)
    // simply deselects.
    if (!behalten) Markierungloeschen(bild, true, true);
    if (rechts == links || oben == unten) return;
    PrvLongRect r;
    PrvSetLongRect(&r, links, oben, rechts, unten);
    Longrechteckpruefen(r);
    PrvLongRect ganz, teil;
    PrvSetLongRect(&ganz, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    // A rectangle wholly outside the image selects nothing and leaves the stored last selection as
    // it was.
    if (!PrvSectLongRect(&r, &ganz, &teil)) return;
    if (G_origingParameterPtr) {
        Parameterrec& p = *G_origingParameterPtr;
        // What is stored is the part cut to the image: a drag from column -5 to 20 is kept as x 0,
        // width 20.
        p.Editlastselectionx = teil.left;
        p.Editlastselectiony = teil.top;
        p.Editlastselectionw = teil.right - teil.left;
        p.Editlastselectionh = teil.bottom - teil.top;
    }
    RgnHandle rgn = NewRgn();
    if (!rgn) return;
    // Pvsetselection expects a region relative to the rectangle, hence the start at 0, 0. It
    // copies the region, so this one is disposed of here.
    const Rect eigen{0, 0, Kurz(SInt64(teil.bottom) - teil.top), Kurz(SInt64(teil.right) - teil.left)};
    RectRgn(rgn, &eigen);
    Pvsetselection(bild, teil.left, teil.top, teil.right, teil.bottom, rgn, true);
    DisposeRgn(rgn);
}

bool Punktinnerhalbmarkierung(const Bildrec* bild, Point fensterpunkt) {
    RgnHandle rgn = Fenstermaske(bild);
    if (!rgn) return false;
    const bool innen = PtInRgn(fensterpunkt, rgn);
    DisposeRgn(rgn);
    return innen;
}

bool Punktnahemarkierung(const Bildrec* bild, Point fensterpunkt) {
    RgnHandle rgn = Fenstermaske(bild);
    if (!rgn) return false;
    // Negative insets grow the region. The mask is already in window coordinates, so the margin is
    // 8 screen pixels at any zoom.
    InsetRgn(rgn, -8, -8);
    const bool nahe = PtInRgn(fensterpunkt, rgn);
    DisposeRgn(rgn);
    return nahe;
}

bool Bildschirmpunktindelta(Point punkt, SInt32 x, SInt32 y, SInt32 dx, SInt32 dy) {
    // Sorting the ends allows negative extents: x = 100 with dx = -5 accepts 95 to 100, both
    // included.
    const SInt32 x0 = std::min(x, x + dx), x1 = std::max(x, x + dx);
    const SInt32 y0 = std::min(y, y + dy), y1 = std::max(y, y + dy);
    return punkt.h >= x0 && punkt.h <= x1 && punkt.v >= y0 && punkt.v <= y1;
}

// The point (x, y) is converted, but dx and dy are window distances and do not scale with the
// zoom.
bool Punktindelta(const Bildrec* bild, Point punkt, SInt32 x, SInt32 y, SInt32 dx, SInt32 dy) {
    SInt32 h = 0, v = 0;
    Grafikinbildschirmumrechnen(bild, x, y, h, v);
    return Bildschirmpunktindelta(punkt, h, v, dx, dy);
}

void Rechteckpruefen(Rect& r) {
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (r.right < r.left) std::swap(r.left, r.right);
}

void Longrechteckpruefen(PrvLongRect& r) {
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (r.right < r.left) std::swap(r.left, r.right);
}

// Both corners use the same rounding, so neighbouring image rectangles meet without gap or
// overlap: at zoom 1.5 and no offsets, columns 0..1 become 0..2 and columns 1..2 become 2..3.
Rect Fensterrechteck(const Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten) {
    SInt32 l = 0, t = 0, r = 0, b = 0;
    Grafikinbildschirmumrechnen(bild, links, oben, l, t);
    Grafikinbildschirmumrechnen(bild, rechts, unten, r, b);
    Rect f{Kurz(t), Kurz(l), Kurz(b), Kurz(r)};
    Rechteckpruefen(f);
    return f;
}

void Gepunktetesrechteck(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten) {
    if (!bild) return;
    Rect flaeche{};
    Bildfenstercontentrectsetzen(bild, &flaeche);
    RgnHandle alt = NewRgn();
    if (alt) GetClip(alt);
    ClipRect(&flaeche);
    PrvLongRect lr;
    PrvSetLongRect(&lr, links, oben, rechts, unten);
    Longrechteckpruefen(lr);
    const Rect f = Fensterrechteck(bild, lr.left, lr.top, lr.right, lr.bottom);
    Pattern grau;
    GetQDGlobalsGray(&grau);
    PenPat(&grau);
    // XOR drawing is undone by an identical second call. The corners, zoom and scroll position
    // must therefore be unchanged between the two calls.
    PenMode(patXor);
    FrameRect(&f);
    PenNormal();
    if (alt) {
        SetClip(alt);
        DisposeRgn(alt);
    }
}

void Punktingrafikumrechnenxyohnecheck(const Bildrec* bild, Point punkt, SInt32& x, SInt32& y) {
    x = y = 0;
    if (!bild) return;
    // With point.h 120, Destoffsetx 20, Srcoffsetx 10 and zoom 2, d is 100 and the column is 100 /
    // 2 + 10 = 60. Only the vertical axis also subtracts the tool panel height.
    x = Bildkoordinate(punkt.h - bild->Destoffsetx, bild->Srcoffsetx, bild->Zoomfaktorx);
    y = Bildkoordinate(punkt.v - bild->Destoffsety - bild->Werkzeugleistenhoehe, bild->Srcoffsety,
                       bild->Zoomfaktory);
}

void Punktingrafikumrechnenxy(const Bildrec* bild, Point punkt, SInt32& x, SInt32& y) {
    Punktingrafikumrechnenxyohnecheck(bild, punkt, x, y);
    if (!bild) return;
    // The upper bound is kept at 0 or more because clamp needs ordered bounds, which an image of
    // width 0 would otherwise break.
    x = std::clamp<SInt32>(x, 0, std::max<SInt32>(bild->Bildbreite - 1, 0));
    y = std::clamp<SInt32>(y, 0, std::max<SInt32>(bild->Bildhoehe - 1, 0));
}

void Punktingrafikumrechnen(const Bildrec* bild, Point& punkt) {
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, punkt, x, y);
    // The cast keeps the low 16 bits, so column 40000 comes out as -25536. Wider images need the
    // variant with separate 32-bit x and y.
    punkt.h = SInt16(x);
    punkt.v = SInt16(y);
}

void Punktingrafikumrechnenohnecheck(const Bildrec* bild, Point& punkt) {
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxyohnecheck(bild, punkt, x, y);
    punkt.h = SInt16(x);
    punkt.v = SInt16(y);
}

void Grafikinbildschirmumrechnen(const Bildrec* bild, SInt32 x, SInt32 y, SInt32& h, SInt32& v) {
    h = v = 0;
    if (!bild) return;
    // The scaled distance is rounded first and the whole-number offsets are added after it,
    // matching Bildkoordinate, which removes them before dividing. The sum is formed in 64 bits
    // and then clamped.
    h = SInt32(std::clamp<SInt64>(Fensterkante(x, bild->Srcoffsetx, bild->Zoomfaktorx) + bild->Destoffsetx,
                                  -2147483647, 2147483647));
    v = SInt32(std::clamp<SInt64>(Fensterkante(y, bild->Srcoffsety, bild->Zoomfaktory) + bild->Destoffsety +
                                      bild->Werkzeugleistenhoehe,
                                  -2147483647, 2147483647));
}

// The sign gives the direction, negative for up and left, and the third argument chooses the
// vertical axis.
void Bildhinauf(Bildrec* bild, SInt32 schritt, bool zeichnen) {
    pv::windows::Bildscrollen(bild, -schritt, true, zeichnen);
}
void Bildhinunter(Bildrec* bild, SInt32 schritt, bool zeichnen) {
    pv::windows::Bildscrollen(bild, schritt, true, zeichnen);
}
void Bildlinks(Bildrec* bild, SInt32 schritt, bool zeichnen) {
    pv::windows::Bildscrollen(bild, -schritt, false, zeichnen);
}
void Bildrechts(Bildrec* bild, SInt32 schritt, bool zeichnen) {
    pv::windows::Bildscrollen(bild, schritt, false, zeichnen);
}

namespace {
Bildrec* Bildvon(WindowRef window) {
    Bildrec* bild = nullptr;
    // The last test rejects a window for which the lookup finds an image whose own image window is
    // a different one.
    if (!Bildfenstersuchen(bild, window) || !bild || bild->Bildfenster != window) return nullptr;
    return bild;
}
}  // namespace

void Hinauf(SInt32 schritt, bool zeichnen, WindowRef window) {
    if (Bildrec* b = Bildvon(window)) Bildhinauf(b, schritt, zeichnen);
}
void Hinunter(SInt32 schritt, bool zeichnen, WindowRef window) {
    if (Bildrec* b = Bildvon(window)) Bildhinunter(b, schritt, zeichnen);
}
void Links(SInt32 schritt, bool zeichnen, WindowRef window) {
    if (Bildrec* b = Bildvon(window)) Bildlinks(b, schritt, zeichnen);
}
void Rechts(SInt32 schritt, bool zeichnen, WindowRef window) {
    if (Bildrec* b = Bildvon(window)) Bildrechts(b, schritt, zeichnen);
}
