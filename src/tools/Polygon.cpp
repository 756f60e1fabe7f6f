/*
 * Runs the mouse side of selecting: building and editing a polygon, resizing a selection by its
 * handles, and moving it. The vertices stay in the image record in image pixels and are converted
 * to window points whenever they are hit-tested or drawn, so they hold at every zoom and scroll
 * position. A click goes first to a vertex, then to adding one, then to moving the selection.
 * Outlines are drawn in XOR, so drawing the same line twice takes it away again. An existing
 * Markierungsgworld decides whether the outline is treated as closed.
 */
#include "tools/Polygon.h"

#include <algorithm>
#include <cstdlib>

#include "effects/Scaling.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "records/Globals.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/WindowDrags.h"
#include "windows/SelectionEnd.h"

namespace {

constexpr SInt16 kPolygonwerkzeug = 6;
constexpr SInt16 kPolygonHandcursor = 150;

// QuickDraw coordinates are 16 bits wide; values beyond them are pinned rather than wrapped, so
// 40000 becomes 32767 and not a negative number.
short PolygonKurz(SInt64 v) { return short(std::clamp<SInt64>(v, -32767, 32767)); }

Point Fensterpunkt(const Bildrec* bild, SInt32 i) {
    SInt32 h = 0, v = 0;
    Grafikinbildschirmumrechnen(bild, bild->Polygonpunkte[i][0], bild->Polygonpunkte[i][1], h, v);
    // Point holds v before h, hence the swapped order.
    return Point{PolygonKurz(v), PolygonKurz(h)};
}

// While this is false, the last and first vertices are not joined on screen.
bool Geschlossen(const Bildrec* bild) { return bild->Markierungsgworld != nullptr; }

void Fensterport(Bildrec* bild) { SetPortWindowPort(bild->Bildfenster); }

// Waits until the mouse leaves a few pixels around the start or the button
// is released; true when it moved.
bool Mausbewegt(Point start) {
    // Three pixels on either axis count as a move, two do not, so a slightly shaky click starts no
    // drag.
    while (StillDown()) {
        Point p{};
        GetMouse(&p);
        if (std::abs(p.h - start.h) > 2 || std::abs(p.v - start.v) > 2) return true;
    }
    return false;
}

void Linie(Point a, Point b) {
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
}

void Kaestchen(Point p, short halb) {
    const Rect r{short(p.v - halb), short(p.h - halb), short(p.v + halb), short(p.h + halb)};
    FrameRect(&r);
}

// Must follow each XOR passage: the pen mode belongs to the port, and later drawing there would
// otherwise be inverted too.
void Stiftzurueck() {
    PenMode(patCopy);
    Pattern schwarz;
    PenPat(GetQDGlobalsBlack(&schwarz));
}

// The two edges neighbour -> mouse -> neighbour of vertex i, in XOR.
void Nachbarkanten(const Bildrec* bild, SInt32 i, Point maus) {
    // The modulo wraps the neighbours of a closed polygon: with n = 4, vertex 0 has neighbours 3
    // and 1, vertex 3 has 2 and 0. In an open one the end vertices have a single neighbour, and a
    // lone vertex draws nothing.
    const SInt32 n = bild->Polygonpunktanzahl;
    const bool zu = Geschlossen(bild);
    PenMode(patXor);
    if (i > 0 || zu) Linie(Fensterpunkt(bild, (i + n - 1) % n), maus);
    if (i < n - 1 || zu) Linie(maus, Fensterpunkt(bild, (i + 1) % n));
    Stiftzurueck();
}

}  // namespace

void Werkzeugpolygonauswahl(Bildrec* bild, Point punkt, const EventRecord& event) {
    if (!bild || !bild->Bildfenster) return;
    Fensterport(bild);
    const SInt32 n = bild->Polygonpunktanzahl;
    for (SInt32 i = 0; i < n; ++i) {
        const Point p = Fensterpunkt(bild, i);
        if (!Bildschirmpunktindelta(punkt, p.h, p.v, 5, 5)) continue;
        Point maus = punkt;
        bool shift = false;
        while (StillDown()) {
            // Drawn before the wait and flushed so that it is visible, then erased with the old
            // position, since Wartenaufmaus overwrites maus. Both calls must use the same point or
            // traces stay in the window.
            Nachbarkanten(bild, i, maus);
            QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
            const Point vorher = maus;
            Wartenaufmaus(maus, false, shift);
            Nachbarkanten(bild, i, vorher);
        }
        // The stored vertex changes only after the release; during the drag only its neighbours
        // are read.
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, maus, x, y);
        bild->Polygonpunkte[i][0] = x;
        bild->Polygonpunkte[i][1] = y;
        // The old selection has to go first, because cutting out the polygon adds to a selection
        // that exists and the former shape would remain part of it.
        if (Geschlossen(bild)) {
            Markierungloeschen(bild, true, true);
            Polygonausschneiden(bild);
        }
        Fensterinhaltzeichnen(bild, false);
        return;
    }
    // An existing selection blocks new vertices, so the click falls through to the move below.
    if (n < kPolygonpunktemax && !bild->Markierungsregion) {
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, punkt, x, y);
        bild->Polygonpunkte[n][0] = x;
        bild->Polygonpunkte[n][1] = y;
        bild->Polygonpunktanzahl = n + 1;
        // The first vertex leaves no mark at its own click; its box is drawn together with the
        // first edge, when the second one arrives.
        if (n >= 1) {
            PenMode(patXor);
            const Point neu = Fensterpunkt(bild, n);
            Linie(Fensterpunkt(bild, n - 1), neu);
            Kaestchen(neu, 2);
            if (n + 1 == 2) Kaestchen(Fensterpunkt(bild, 0), 3);
            Stiftzurueck();
            QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
        }
        return;
    }
    if (Punktinnerhalbmarkierung(bild, punkt)) {
        Markiertesverschieben(bild, punkt, event, Apfel_taste && Alt_taste);
        // The vertices do not travel with the selection, so the polygon is given up here.
        bild->Polygonpunktanzahl = 0;
    }
}

void Werkzeugpolygonausgeben(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || bild->Werkzeugcode != kPolygonwerkzeug || bild->Polygonpunktanzahl <= 0) return;
    Fensterport(bild);
    Rect flaeche{};
    Bildfenstercontentrectsetzen(bild, &flaeche);
    RgnHandle alt = NewRgn();
    if (alt) GetClip(alt);
    // Keeps the outline inside the content area; the caller's clip is put back at the end.
    ClipRect(&flaeche);
    PenMode(patXor);
    const SInt32 n = std::min(bild->Polygonpunktanzahl, kPolygonpunktemax);
    for (SInt32 i = 0; i < n; ++i) {
        const Point p = Fensterpunkt(bild, i);
        if (i == 0) MoveTo(p.h, p.v);
        else LineTo(p.h, p.v);
        Kaestchen(p, 3);
        MoveTo(p.h, p.v);
    }
    // The pen still stands on the last vertex, so one line closes the outline.
    if (Geschlossen(bild) && n > 0) {
        const Point p = Fensterpunkt(bild, 0);
        LineTo(p.h, p.v);
    }
    Stiftzurueck();
    if (alt) {
        SetClip(alt);
        DisposeRgn(alt);
    }
}

void Polygonausschneiden(Bildrec* bild) {
    if (!bild || bild->Polygonpunktanzahl <= 0) return;
    GrafPtr altport = nullptr;
    GetPort(&altport);
    if (bild->Bildfenster) Fensterport(bild);
    RgnHandle rgn = NewRgn();
    if (!rgn) return;
    const SInt32 n = std::min(bild->Polygonpunktanzahl, kPolygonpunktemax);
    // Between OpenRgn and CloseRgn the lines are collected into the region instead of being drawn.
    // They are in image pixels, so the zoom has no influence, and the last line returns to the
    // start to close the shape.
    OpenRgn();
    MoveTo(PolygonKurz(bild->Polygonpunkte[0][0]), PolygonKurz(bild->Polygonpunkte[0][1]));
    for (SInt32 i = 1; i < n; ++i) LineTo(PolygonKurz(bild->Polygonpunkte[i][0]), PolygonKurz(bild->Polygonpunkte[i][1]));
    LineTo(PolygonKurz(bild->Polygonpunkte[0][0]), PolygonKurz(bild->Polygonpunkte[0][1]));
    CloseRgn(rgn);
    if (altport) SetPort(altport);
    Regionauswaehlen(bild, rgn);
    // The region is still owned here after Regionauswaehlen.
    DisposeRgn(rgn);
}

bool Markierungsgriffziehen(Bildrec* bild, Point punkt) {
    if (!bild || !bild->Markierungsregion) return false;
    const PrvLongRect& m = bild->Markierungsrect;
    SInt32 L = 0, T = 0, R = 0, B = 0;
    Grafikinbildschirmumrechnen(bild, m.left, m.top, L, T);
    Grafikinbildschirmumrechnen(bild, m.right, m.bottom, R, B);
    const SInt32 MH = L + (R - L) / 2, MV = T + (B - T) / 2;
    struct Griff {
        SInt32 x, y, dx, dy;
        bool ankerrechts, ankerunten, h, v, ecke;
    };
    // Each handle names the sides that stay fixed and the axes that may change. The edge handles
    // come before the corners, and the first hit wins, so on a small selection with overlapping
    // handles an edge is taken.
    const Griff griffe[] = {
        {L, MV - 2, 7, 7, true, true, true, false, false},   {R - 7, MV - 2, 7, 7, false, false, true, false, false},
        {MH - 2, T, 7, 7, true, true, false, true, false},   {MH - 2, B - 7, 7, 7, false, false, false, true, false},
        {L, T, 7, 7, true, true, true, true, true},          {R - 7, T, 7, 7, false, true, true, true, true},
        {L, B - 7, 7, 7, true, false, true, true, true},     {R - 7, B - 7, 7, 7, false, false, true, true, true},
    };
    const Griff* g = nullptr;
    for (const Griff& k : griffe)
        if (Bildschirmpunktindelta(punkt, k.x, k.y, k.dx, k.dy)) {
            g = &k;
            break;
        }
    if (!g) return false;
    // (x0, y0) is the fixed corner and (x1, y1) the dragged one: the left handle anchors at
    // m.right and moves m.left.
    SInt32 x0 = g->ankerrechts ? m.right : m.left;
    SInt32 y0 = g->ankerunten ? m.bottom : m.top;
    SInt32 x1 = g->ankerrechts ? m.left : m.right;
    SInt32 y1 = g->ankerunten ? m.top : m.bottom;
    Verschieben(bild, punkt, x0, y0, x1, y1, g->h, g->v, true, Apfel_taste, g->ecke, false);
    PrvLongRect neu;
    PrvSetLongRect(&neu, x0, y0, x1, y1);
    Longrechteckpruefen(neu);
    // A handle was hit, so the click counts as used although nothing changed; the same holds for a
    // result wholly outside the image.
    if (PrvEqualLongRect(&neu, &m)) return true;
    PrvLongRect ganz, teil;
    PrvSetLongRect(&ganz, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    if (!PrvSectLongRect(&neu, &ganz, &teil)) return true;
    // Floating pixels are scaled to the new size. Their region starts at 0, 0 because
    // Markierungsrect holds the place: a part from (20, 10) to (120, 60) gives a region 100 wide
    // and 50 high.
    if (Apfel_taste && bild->Markierungsgworld) {
        Markierungskalieren(bild, PrvLongRectWidth(&teil), PrvLongRectHeight(&teil));
        bild->Markierungsrect = teil;
        const Rect r{0, 0, PolygonKurz(PrvLongRectHeight(&teil)), PolygonKurz(PrvLongRectWidth(&teil))};
        RectRgn(bild->Markierungsregion, &r);
        bild->Markierungrechteckig = true;
        Prvinvalfenster(bild->Bildfenster);
    } else {
        Quadratischemarkierung(bild, teil.left, teil.top, teil.right, teil.bottom, false);
    }
    if (bild->Bildfenster) {
        BeginUpdate(bild->Bildfenster);
        Fensterinhaltzeichnen(bild, false);
        EndUpdate(bild->Bildfenster);
    }
    return true;
}

void Markiertesverschieben(Bildrec* bild, Point punkt, const EventRecord& event, bool rahmen) {
    if (!bild || !bild->Markierungsregion || !bild->Bildfenster) return;
    Mausformsetzen(kPolygonHandcursor);
    if (!rahmen) {
        if (Mausbewegt(punkt)) Pictdragstarten(bild->Bildfenster, event);
        return;
    }
    Fensterport(bild);
    SInt32 gx = 0, gy = 0;
    Punktingrafikumrechnenxy(bild, punkt, gx, gy);
    // The grab point within the selection: pressed at x = 50 with left = 30, gx is 20, and a mouse
    // at 80 puts left at 60. Without it the corner would jump to the mouse.
    gx -= bild->Markierungsrect.left;
    gy -= bild->Markierungsrect.top;
    Point maus = punkt;
    bool shift = false;
    while (StillDown()) {
        const Point vorher = maus;
        Wartenaufmaus(maus, false, shift);
        if ((maus.h == vorher.h && maus.v == vorher.v)) continue;
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, maus, x, y);
        PrvLongRect& m = bild->Markierungsrect;
        const SInt32 w = PrvLongRectWidth(&m), h = PrvLongRectHeight(&m);
        PrvSetLongRect(&m, x - gx, y - gy, x - gx + w, y - gy + h);
        bild->Markierungverschoben = true;
        Fensterinhaltzeichnen(bild, false);
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
    }
}
