/*
 * Turns a mouse press with a selection tool into a new, moved or cropped selection.
 * Werkzeugmarkieren is the entry point: it looks at the modifiers and at whether the press falls
 * inside or near the existing selection, then runs one of the tracking functions above it. Those
 * take window points, follow the mouse while the button is down, and convert to image pixels
 * before they hand over a rectangle or region. Regions go with a separate bounding box and hold
 * coordinates relative to its top left corner. The tracking functions draw straight into the
 * window port, so clip and pen state have to be put back afterwards.
 */
#include "tools/Marquee.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects/CropToSelection.h"
#include "effects/Undo.h"
#include "foundation/NotAvailable.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/Trimming.h"
#include "tools/CoordinatesPalette.h"
#include "tools/DetailPalette.h"
#include "tools/FloodFill.h"
#include "tools/ImageInfoPalette.h"
#include "tools/Polygon.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/SelectionEnd.h"

using pv::tools::Naechste;

namespace {

constexpr SInt16 kLasso = 2, kRechteck = 3, kOval = 4, kZauberstab = 5, kJpegrechteck = 7;
constexpr SInt16 kAuswahlundo = 14, kLassoundo = 16;
constexpr SInt32 kUndoinhalt = 2;
constexpr SInt32 kLassopunktemax = 6999;
constexpr SInt16 kLassocursor = 139, kKantencursor = 148;

Parameterrec& P() { return *G_origingParameterPtr; }

// Point and Rect hold 16-bit values, so larger coordinates are pinned instead of wrapping: 40000
// becomes 32767. The range is symmetric, so a result can also be negated without overflow.
short Kurz(SInt64 v) { return short(std::clamp<SInt64>(v, -32767, 32767)); }

void Undofallsgewuenscht(Bildrec* bild, SInt16 text) {
    if (P().Editremoveselection) Bildretten(bild, text, kUndoinhalt, true);
}

// Rectangle tracking (tools 3 and 7).
void Rechteckziehen(Bildrec* bild, Point where, bool shift, bool command) {
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxyohnecheck(bild, where, x, y);
    // The upper limit is the width itself, not width - 1, because these are edges: a selection
    // reaching the last column has right == Bildbreite.
    x = std::clamp<SInt32>(x, 0, bild->Bildbreite);
    y = std::clamp<SInt32>(y, 0, bild->Bildhoehe);
    Snapaufmcu(x, y, bild);
    // Both corners start at the press point, so a press that leaves them unchanged gives an empty
    // rectangle, which the width and height test further down turns into no selection.
    SInt32 x0 = x, y0 = y, x1 = x, y1 = y;
    Verschieben(bild, where, x0, y0, x1, y1, true, true, false, false, true, true);
    PrvLongRect r;
    PrvSetLongRect(&r, x0, y0, x1, y1);
    Longrechteckpruefen(r);
    // With command held, Minimum works on the dragged rectangle and its result becomes the
    // selection. An error or an empty find returns before the undo step is taken.
    if (command) {
        Rect inhalt{Kurz(r.top), Kurz(r.left), Kurz(r.bottom), Kurz(r.right)};
        bool gefunden = false;
        const OSErr fehler = Minimum(bild, inhalt, false, 1, Minimumseiten{}, gefunden);
        if (fehler != noErr || !gefunden) return;
        PrvSetLongRect(&r, inhalt.left, inhalt.top, inhalt.right, inhalt.bottom);
    }
    // The flag is saved before the undo and selection calls and written back after them, so making
    // a selection leaves it as it was.
    const bool raster = bild->Jpegunveraendert;
    Undofallsgewuenscht(bild, kAuswahlundo);
    if (r.left != r.right && r.top != r.bottom) Quadratischemarkierung(bild, r.left, r.top, r.right, r.bottom, shift);
    bild->Jpegunveraendert = raster;
}

// Lasso tracking (tool 2).
void Lassoziehen(Bildrec* bild, Point where) {
    std::vector<Point> punkte;  // image pixels, h = x, v = y
    punkte.reserve(256);
    Mausformsetzen(kLassocursor);
    SetPortWindowPort(bild->Bildfenster);
    RgnHandle altclip = NewRgn();
    if (altclip) GetClip(altclip);
    Rect flaeche{};
    Bildfenstercontentrectsetzen(bild, &flaeche);
    ClipRect(&flaeche);
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, where, x, y);
    // Point lists v before h, so y goes first here and in the other brace initialisers.
    punkte.push_back(Point{Kurz(y), Kurz(x)});
    Point maus = where;
    bool shift = (GetCurrentKeyModifiers() & shiftKey) != 0;
    // Tracking ends on release or when the point list reaches its limit; the outline collected so
    // far is then used as if the button had been released.
    while (StillDown() && SInt32(punkte.size()) < kLassopunktemax) {
        const Point vorher = maus;
        Wartenaufmaus(maus, true, shift);
        if (maus.h == vorher.h && maus.v == vorher.v) continue;
        MoveTo(vorher.h, vorher.v);
        LineTo(maus.h, maus.v);
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
        Punktingrafikumrechnenxyohnecheck(bild, maus, x, y);
        x = std::clamp<SInt32>(x, 0, bild->Bildbreite);
        y = std::clamp<SInt32>(y, 0, bild->Bildhoehe);
        Koordinatenausgeben(bild, x + 1, y + 1, false, false);
        Detailausgeben(bild, x + 1, y + 1);
        punkte.push_back(Point{Kurz(y), Kurz(x)});
        const std::size_t n = punkte.size();
        // Merges straight runs so that they don't use up the point limit. If the last three points
        // share a row or column, the middle one takes the last one's place: h = 2, 6, 9 on one row
        // becomes 2, 9. Doubling back on the same line loses only a spur without area.
        if (n >= 3) {
            Point& mitte = punkte[n - 2];
            const Point& letzter = punkte[n - 1];
            const Point& erster = punkte[n - 3];
            if (erster.v == mitte.v && mitte.v == letzter.v) {
                mitte.h = letzter.h;
                punkte.pop_back();
            } else if (erster.h == mitte.h && mitte.h == letzter.h) {
                mitte.v = letzter.v;
                punkte.pop_back();
            }
        }
    }
    if (altclip) {
        SetClip(altclip);
        DisposeRgn(altclip);
    }
    // A click leaves one point and a straight horizontal or vertical drag two, so neither takes an
    // undo step nor sets a selection.
    if (punkte.size() > 3) {
        Undofallsgewuenscht(bild, kLassoundo);
        Rect b{punkte[0].v, punkte[0].h, punkte[0].v, punkte[0].h};
        for (const Point& p : punkte) {
            b.left = std::min(b.left, p.h);
            b.right = std::max(b.right, p.h);
            b.top = std::min(b.top, p.v);
            b.bottom = std::max(b.bottom, p.v);
        }
        RgnHandle rgn = NewRgn();
        if (rgn) {
            // Between OpenRgn and CloseRgn the lines are collected into the region instead of
            // being painted. Subtracting the box origin makes it relative: with b.left = 100, a
            // point at h = 130 is stored as 30. The last LineTo returns to the start and closes
            // the outline.
            OpenRgn();
            MoveTo(short(punkte[0].h - b.left), short(punkte[0].v - b.top));
            for (const Point& p : punkte) LineTo(short(p.h - b.left), short(p.v - b.top));
            LineTo(short(punkte[0].h - b.left), short(punkte[0].v - b.top));
            CloseRgn(rgn);
            if (!EmptyRgn(rgn)) Pvsetselection(bild, b.left, b.top, b.right, b.bottom, rgn, false);
            DisposeRgn(rgn);
        }
    }
    // Also runs when nothing was selected, because the tracking lines were drawn plainly into the
    // window and nothing else here removes them.
    Fensterinhaltzeichnen(bild, true);
}

// The oval's moving corner, snapped to the grid and the zoom's pixel steps.
Point Ovalecke(const Bildrec* bild, Point p) {
    // Rounds to the nearest grid line in image pixels, then converts back to window coordinates:
    // with a grid of 10, x = 24 gives 29 / 10 * 10 = 20 and x = 25 gives 30. The tests for > 0
    // keep the divisions valid.
    if (P().Editgridactive && P().Editgridx > 0 && P().Editgridy > 0) {
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, p, x, y);
        x = (P().Editgridx / 2 + x) / P().Editgridx * P().Editgridx;
        y = (P().Editgridy / 2 + y) / P().Editgridy * P().Editgridy;
        SInt32 h = 0, v = 0;
        Grafikinbildschirmumrechnen(bild, x, y, h, v);
        p = Point{Kurz(v), Kurz(h)};
    }
    const SInt32 zx = Naechste(bild->Zoomfaktorx), zy = Naechste(bild->Zoomfaktory);
    // Rounds down to whole zoom steps, so with a step of 4 the window position 27 becomes 24.
    // Steps below 1 are skipped, which also rules out a division by zero.
    if (zx >= 1 && zy >= 1) {
        p.h = short(p.h / zx * zx);
        p.v = short(p.v / zy * zy);
    }
    return p;
}

// Computes the oval's two opposite corners in window coordinates, for the preview and for the
// final shape alike. They are not sorted; Geordnet does that step.
void Ovalecken(const Bildrec* bild, Point klick, Point maus, Point& a, Point& b, bool shift) {
    b = Ovalecke(bild, maus);
    a = klick;
    const bool mitte = bild->Vonmittezeichnen == 1;
    // Drawing from the centre mirrors the moving corner through the press point: press at 100,
    // corner at 130, opposite corner at 70.
    if (mitte) a = Point{short(2 * klick.v - b.v), short(2 * klick.h - b.h)};
    if (shift) {
        // Shift makes a circle from the larger half extent. A drag of 30 by 10 from a corner gives
        // r = 15 and a 30 by 30 box, whose direction follows the raw mouse position.
        const SInt32 r = std::max(std::abs(b.h - a.h) / 2, std::abs(b.v - a.v) / 2);
        if (mitte) {
            a = Point{short(klick.v - r), short(klick.h - r)};
            b = Point{short(klick.v + r), short(klick.h + r)};
        } else {
            a = klick;
            b = Point{short(klick.v + (maus.v >= klick.v ? 2 * r : -2 * r)),
                      short(klick.h + (maus.h >= klick.h ? 2 * r : -2 * r))};
        }
        // The circle's corner is measured from the unsnapped press point and may fall off the
        // grid, so it is snapped once more.
        b = Ovalecke(bild, b);
    }
}

Rect Geordnet(Point a, Point b) {
    Rect r{a.v, a.h, b.v, b.h};
    Rechteckpruefen(r);
    return r;
}

// Oval tracking (tool 4).
void Ovalziehen(Bildrec* bild, Point where) {
    SetPortWindowPort(bild->Bildfenster);
    Rect port{};
    GetWindowPortBounds(bild->Bildfenster, &port);
    // Keeps the preview off the toolbar and off a 15 pixel strip at the right and bottom edges.
    Rect clipr{SInt16(port.top + bild->Werkzeugleistenhoehe), port.left, SInt16(port.bottom - 15),
               SInt16(port.right - 15)};
    RgnHandle altclip = NewRgn();
    if (altclip) GetClip(altclip);
    ClipRect(&clipr);
    Point maus = where, a = where, b = where;
    bool shift = (GetCurrentKeyModifiers() & shiftKey) != 0;
    for (;;) {
        Ovalecken(bild, where, maus, a, b, shift);
        const Rect r = Geordnet(a, b);
        // In patXor mode, framing the same rectangle twice restores the pixels. Mode, pattern and
        // r must therefore stay unchanged until the second FrameOval below; PenNormal may only
        // follow that.
        PenMode(patXor);
        Pattern grau;
        PenPat(GetQDGlobalsGray(&grau));
        FrameOval(&r);
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, maus, x, y);
        // The oval's size is shown in image pixels: 120 window pixels at zoom 2 read as 60. A zoom
        // that is not positive counts as 1 to avoid dividing by zero.
        const double zx = bild->Zoomfaktorx > 0 ? bild->Zoomfaktorx : 1.0;
        const double zy = bild->Zoomfaktory > 0 ? bild->Zoomfaktory : 1.0;
        Koordinatenausgeben(bild, SInt32(std::lround(std::abs(b.h - a.h) / zx)),
                            SInt32(std::lround(std::abs(b.v - a.v) / zy)), true, false);
        Detailausgeben(bild, x + 1, y + 1);
        Wartenaufmaus(maus, true, shift);
        FrameOval(&r);
        PenNormal();
        if (!StillDown()) break;
    }
    if (altclip) {
        SetClip(altclip);
        DisposeRgn(altclip);
    }
    // The oval where the button was released.
    GetMouse(&maus);
    Ovalecken(bild, where, maus, a, b, shift);
    SInt32 xa = 0, ya = 0, xb = 0, yb = 0;
    // The corners are not clamped, since that would squash the oval. The finished region is cut
    // with the image rectangle instead, so an oval from 40 to 140 in an image 100 wide keeps its
    // curve and ends at 100.
    Punktingrafikumrechnenxyohnecheck(bild, a, xa, ya);
    Punktingrafikumrechnenxyohnecheck(bild, b, xb, yb);
    const Rect oval = Geordnet(Point{Kurz(ya), Kurz(xa)}, Point{Kurz(yb), Kurz(xb)});
    RgnHandle rgn = NewRgn();
    RgnHandle bildrgn = NewRgn();
    if (rgn && bildrgn) {
        OpenRgn();
        FrameOval(&oval);
        CloseRgn(rgn);
        const Rect ganz{0, 0, Kurz(bild->Bildhoehe), Kurz(bild->Bildbreite)};
        RectRgn(bildrgn, &ganz);
        SectRgn(rgn, bildrgn, rgn);
        Regionauswaehlen(bild, rgn);
    }
    if (rgn) DisposeRgn(rgn);
    if (bildrgn) DisposeRgn(bildrgn);
    Fensterinhaltzeichnen(bild, true);
}

// Moves the outline (without pixels), kept inside the image.
void Umrissverschieben(Bildrec* bild, Point where) {
    // Needs an existing Markierungsregion; both call sites test for it. Region, rectangle and
    // shape flag are copied first because the old selection is deleted before tracking starts. If
    // no region can be allocated, the selection stays untouched.
    RgnHandle maske = NewRgn();
    if (!maske) return;
    CopyRgn(bild->Markierungsregion, maske);
    const PrvLongRect alt = bild->Markierungsrect;
    const bool rechteckig = bild->Markierungrechteckig;
    Markierungloeschen(bild, true, true);
    Mausformsetzen(kKantencursor);
    SetPortWindowPort(bild->Bildfenster);
    SInt32 kx = 0, ky = 0;
    Punktingrafikumrechnenxy(bild, where, kx, ky);
    auto verschiebung = [&](Point maus, SInt32& dx, SInt32& dy) {
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, maus, x, y);
        // Limits the shift so that the whole box stays in the image: a selection from 20 to 50 in
        // a width of 100 can move by -20 to 50. The box must not be larger than the image, or the
        // clamp limits would cross.
        dx = std::clamp<SInt32>(x - kx, -alt.left, bild->Bildbreite - alt.right);
        dy = std::clamp<SInt32>(y - ky, -alt.top, bild->Bildhoehe - alt.bottom);
    };
    const Rect eigen{0, 0, Kurz(SInt64(alt.bottom) - alt.top), Kurz(SInt64(alt.right) - alt.left)};
    auto umriss = [&](SInt32 dx, SInt32 dy) {
        RgnHandle r = NewRgn();
        if (!r) return;
        CopyRgn(maske, r);
        const Rect ziel = Fensterrechteck(bild, alt.left + dx, alt.top + dy, alt.right + dx, alt.bottom + dy);
        // MapRgn scales the zero-based mask to the window rectangle, which brings in both position
        // and zoom. It changes the region in place, hence the fresh copy on each call.
        MapRgn(r, &eigen, &ziel);
        PenSize(2, 2);
        Pattern grau;
        PenPat(GetQDGlobalsGray(&grau));
        PenMode(patXor);
        FrameRgn(r);
        PenNormal();
        DisposeRgn(r);
    };
    Point maus = where;
    bool shift = false;
    SInt32 dx = 0, dy = 0;
    while (StillDown()) {
        verschiebung(maus, dx, dy);
        umriss(dx, dy);
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
        Wartenaufmaus(maus, false, shift);
        // Erases with the same dx and dy that were drawn, although maus has already moved on; the
        // new offset is computed at the top of the next pass.
        umriss(dx, dy);
    }
    // The last wait may have changed maus after dx and dy were computed, so the final offset is
    // worked out again.
    verschiebung(maus, dx, dy);
    if (rechteckig) {
        Quadratischemarkierung(bild, alt.left + dx, alt.top + dy, alt.right + dx, alt.bottom + dy, false);
    } else if (!EmptyRgn(maske)) {
        bild->Markierungrechteckig = false;
        Pvsetselection(bild, alt.left + dx, alt.top + dy, alt.right + dx, alt.bottom + dy, maske, false);
    }
    DisposeRgn(maske);
    Fensterinhaltzeichnen(bild, false);
    QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
}

// Magic-wand region (tool 5): the seed fill of the fill tool builds it.
void Zauberstab(Bildrec* bild, Point where) {
    Mausformsetzen(4);
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, where, x, y);
    // The selection comes from this one call at the pressed pixel, without a tracking loop.
    FloodMask(bild, x, y, P().Editmagicpentolerance);
}

}  // namespace

// The order of the branches matters: placing the predefined size comes before anything to do with
// an existing selection, and a new selection starts only when the press is neither inside nor near
// the old one.
void Werkzeugmarkieren(Bildrec* bild, Point where, SInt16 werkzeug, const EventRecord& event, bool shift,
                       bool command, bool option, bool control) {
    if (!bild || !bild->Bildfenster || !G_origingParameterPtr) return;
    // Set only while this press is being handled and cleared at the end, so no branch below may
    // return early.
    P().Losslessjpegcropping = werkzeug == kJpegrechteck ? 1 : 0;
    const bool rechteckwerkzeug = werkzeug == kRechteck || werkzeug == kJpegrechteck;
    if (rechteckwerkzeug && control && shift) {
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, where, x, y);
        // The press point becomes the top left corner: at (40, 30) with a size of 200 x 100 the
        // selection runs to (240, 130). If either size is 0, nothing happens.
        if (P().Editpredefinedwidth != 0 && P().Editpredefinedheight != 0)
            Quadratischemarkierung(bild, x, y, x + P().Editpredefinedwidth, y + P().Editpredefinedheight, false);
    } else if (bild->Markierungsregion && Punktinnerhalbmarkierung(bild, where)) {
        const bool raster = bild->Jpegunveraendert;
        const Rect fenster = Fensterrechteck(bild, bild->Markierungsrect.left, bild->Markierungsrect.top,
                                             bild->Markierungsrect.right, bild->Markierungsrect.bottom);
        const bool tauschen = P().Editswapmoveframeselection != 0;
        // Normally only shift, command and option together move the bare outline, and other drags
        // move the pixels. With the swap setting on, a drag without these keys moves the outline,
        // and any of them moves the pixels.
        const bool alledrei = shift && command && option;
        const bool keine = !shift && !command && !option;
        if (!P().Editdisabledoubleclickforcrop && Doppelklick(bild->Bildfenster, fenster)) {
            Abschneiden(bild);
        } else if ((alledrei && !tauschen) || (tauschen && keine)) {
            // A handle under the press wins; the outline moves only if Markierungsgriffziehen
            // returns false.
            if (!Markierungsgriffziehen(bild, where)) Umrissverschieben(bild, where);
        } else if (!rechteckwerkzeug) {
            Markiertesverschieben(bild, where, event, command && option);
        } else {
            if (!Markierungsgriffziehen(bild, where)) Markiertesverschieben(bild, where, event, command && option);
            if (werkzeug == kJpegrechteck) bild->Jpegunveraendert = raster;
        }
    } else if (bild->Markierungsregion && Punktnahemarkierung(bild, where)) {
        Umrissverschieben(bild, where);
    } else if (werkzeug == kLasso || rechteckwerkzeug || werkzeug == kOval || werkzeug == kZauberstab) {
        // Without shift the old selection goes before tracking begins, so a plain click outside it
        // just deselects with the rectangle tools and the lasso.
        if (!shift) Markierungloeschen(bild, true, true);
        switch (werkzeug) {
            case kLasso: Lassoziehen(bild, where); break;
            case kOval: Ovalziehen(bild, where); break;
            case kZauberstab: Zauberstab(bild, where); break;
            // The enclosing condition lets only tools 3 and 7 get here.
            default: Rechteckziehen(bild, where, shift, command); break;
        }
    }
    P().Losslessjpegcropping = 0;
    Redrawbildinfo(bild, true);
}
