/*
 * Draws lines, outlines and filled polygons from 32-bit points with QuickDraw calls, and sets up
 * the pixel buffer they land in. A Zeichenflaeche makes the buffer and the current port first; the
 * line and polygon routines then take their clipping window from whatever port is current. They
 * cut in doubles and round to 16 bits last, so slopes survive the cut. Fortschritt leaves that
 * port for the dialog and comes back to it, relying on the single port save the Zeichenflaeche
 * made.
 */
#include "formats/vector/QdVectorShapes.h"

#include <algorithm>
#include <cmath>

#include "formats/raster1/ReaderBuffers.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/text/PascalStrings.h"
#include "records/Bildrec.h"

namespace pv::vectorshapes {

namespace {

// Beyond the port's rectangle a line or an edge is cut off this far out: more
// than any pen reaches, so what is cut never showed.
constexpr double kFensterrand = 64;

struct Fenster {
    double links, oben, rechts, unten;
};

// Without a current port the rectangle is empty and the window shrinks to -64..64 on both axes.
Fenster Zeichenfenster() {
    GrafPtr port = nullptr;
    GetPort(&port);
    Rect r{0, 0, 0, 0};
    if (port) r = port->portRect;
    return Fenster{r.left - kFensterrand, r.top - kFensterrand, r.right + kFensterrand, r.bottom + kFensterrand};
}

short Kurz(double v) { return short(std::clamp(std::lround(v), -32767L, 32767L)); }

// Cuts the line from (x0, y0) to (x1, y1) to the window (Liang and Barsky);
// false when nothing of it lies inside.
bool Streckebeschneiden(const Fenster& f, double& x0, double& y0, double& x1, double& y1) {
    // t0 to t1 is the share of the line still inside, 0 being the start and 1 the end. With the
    // left side at -64, a line from x = -164 to 36 gives r = -100 / -200 = 0.5, so it starts
    // halfway, at -64.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const auto kante = [&](double p, double q) {
        // Parallel to this side, or a single point: no crossing exists, so it is kept or dropped
        // whole.
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!kante(-dx, x0 - f.links) || !kante(dx, f.rechts - x0) || !kante(-dy, y0 - f.oben) ||
        !kante(dy, f.unten - y0))
        return false;
    // Both ends are computed from the old start, which the next line overwrites.
    const double ax = x0, ay = y0;
    x0 = ax + t0 * dx, y0 = ay + t0 * dy;
    x1 = ax + t1 * dx, y1 = ay + t1 * dy;
    return true;
}

struct Dpunkt {
    double x, y;
};

// The polygon cut to the window one side after the other (Sutherland and
// Hodgman). The window is convex and lies outside what is drawn, so inside
// the drawing every pixel keeps its count of crossings.
std::vector<Dpunkt> Polygonbeschneiden(const Fenster& f, const Punkt* p, std::size_t n) {
    std::vector<Dpunkt> ein(n), aus;
    for (std::size_t i = 0; i < n; ++i) ein[i] = Dpunkt{double(p[i].x), double(p[i].y)};
    for (int seite = 0; seite < 4 && !ein.empty(); ++seite) {
        const auto innen = [&](const Dpunkt& q) {
            switch (seite) {
                case 0: return q.x >= f.links;
                case 1: return q.x <= f.rechts;
                case 2: return q.y >= f.oben;
                default: return q.y <= f.unten;
            }
        };
        const auto schnitt = [&](const Dpunkt& a, const Dpunkt& b) {
            const double grenze = seite == 0 ? f.links : seite == 1 ? f.rechts : seite == 2 ? f.oben : f.unten;
            // Called just for edges with one end on each side of the limit, so the divisor cannot
            // be 0.
            const double t = seite < 2 ? (grenze - a.x) / (b.x - a.x) : (grenze - a.y) / (b.y - a.y);
            return Dpunkt{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        };
        aus.clear();
        for (std::size_t i = 0; i < ein.size(); ++i) {
            const Dpunkt& a = ein[i];
            const Dpunkt& b = ein[(i + 1) % ein.size()];
            const bool ia = innen(a), ib = innen(b);
            if (ia) aus.push_back(a);
            // Leaving the window adds a and the crossing; entering adds the crossing alone, since
            // b follows on its own turn.
            if (ia != ib) aus.push_back(schnitt(a, b));
        }
        std::swap(ein, aus);
    }
    return ein;
}

}  // namespace

SInt32 Koordinate(double v) {
    // Catches NaN, whose conversion to an integer would be undefined.
    if (!(v == v)) return 0;
    return SInt32(std::clamp(std::round(v), -2.0e9, 2.0e9));
}

void Strecke(Punkt a, Punkt b) {
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (!Streckebeschneiden(Zeichenfenster(), x0, y0, x1, y1)) {
        // Nothing is visible, yet the pen still moves to b, held to the 16-bit range.
        MoveTo(Kurz(std::clamp<double>(b.x, -32767, 32767)), Kurz(std::clamp<double>(b.y, -32767, 32767)));
        return;
    }
    MoveTo(Kurz(x0), Kurz(y0));
    LineTo(Kurz(x1), Kurz(y1));
}

void Linienzug(const Punkt* p, std::size_t n, bool schliessen) {
    if (!p || n == 0) return;
    if (n == 1) {
        Strecke(p[0], p[0]);
        return;
    }
    for (std::size_t i = 1; i < n; ++i) Strecke(p[i - 1], p[i]);
    // With two points the way back would retrace the same line.
    if (schliessen && n > 2) Strecke(p[n - 1], p[0]);
}

// Fewer than three points, before or after clipping, give an empty region rather than nil. The
// caller disposes of the result.
RgnHandle Polygonregion(const Punkt* p, std::size_t n) {
    RgnHandle rgn = NewRgn();
    if (!rgn || !p || n < 3) return rgn;
    const std::vector<Dpunkt> q = Polygonbeschneiden(Zeichenfenster(), p, n);
    if (q.size() < 3) return rgn;
    // Until CloseRgn the lines are recorded as an outline instead of drawn.
    OpenRgn();
    MoveTo(Kurz(q[0].x), Kurz(q[0].y));
    for (std::size_t i = 1; i < q.size(); ++i) LineTo(Kurz(q[i].x), Kurz(q[i].y));
    LineTo(Kurz(q[0].x), Kurz(q[0].y));
    CloseRgn(rgn);
    return rgn;
}

void Polygonmalen(const Punkt* p, std::size_t n) {
    RgnHandle rgn = Polygonregion(p, n);
    if (!rgn) return;
    PaintRgn(rgn);
    DisposeRgn(rgn);
}

Rect Rechteck(SInt64 links, SInt64 oben, SInt64 rechts, SInt64 unten, bool normalisieren) {
    if (normalisieren) {
        if (links > rechts) std::swap(links, rechts);
        if (oben > unten) std::swap(oben, unten);
    }
    const auto k = [](SInt64 v) { return short(std::clamp<SInt64>(v, -32767, 32767)); };
    Rect r;
    SetRect(&r, k(links), k(oben), k(rechts), k(unten));
    return r;
}

bool Vektorpuffermachen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus) {
    if (breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    return Bildpuffermachen(bild, breite, hoehe, tiefe, modus);
}

Zeichenflaeche::Zeichenflaeche(Bildrec* bild, const RGBColor* palette, SInt32 breite, SInt32 hoehe, SInt16 tiefe,
                               SInt32 modus)
    : bild_(bild) {
    // The palette must hold 256 entries and be in place before the buffer is made from it.
    std::copy(palette, palette + 256, bild->Bildpalette);
    if (!Vektorpuffermachen(bild, breite, hoehe, tiefe, modus)) {
        Zaehler_stoppen(bild);
        return;
    }
    gemacht_ = true;
    PrvEraseWhiteGWorld(bild->Bildgworld);
    // Remembers whether the lock is ours, so that the destructor leaves a buffer locked beforehand
    // as it was.
    gesperrt_ = PrvIsGWorldLocked(bild->Bildgworld) == 0;
    if (gesperrt_) PrvLockGWorld(bild->Bildgworld);
    GWorldRetten();
    PrvSetGWorld(bild->Bildgworld);
    PenNormal();
}

Zeichenflaeche::~Zeichenflaeche() {
    // A failed constructor saved no port, so there is none to restore.
    if (!gemacht_) return;
    GWorldRestaurieren();
    if (gesperrt_) PrvUnlockGWorld(bild_->Bildgworld);
}

void Fortschritt(Prozentdialogrec* prozent, GWorldPtr gw, SInt64 stand, SInt64 gesamt, SInt32& gezeigt) {
    // 50 of 200 gives 25; a total of 0 gives 0 instead of a division by zero. The total must not
    // be negative.
    const auto prozentsatz = SInt32(std::clamp<SInt64>(stand, 0, gesamt) * 100 / std::max<SInt64>(gesamt, 1));
    if (prozentsatz <= gezeigt) return;
    gezeigt = prozentsatz;
    GWorldRestaurieren();
    ProzentZahlSetzen(prozent, prozentsatz);
    // Saves the port again to balance the restore above; the destructor needs that save.
    GWorldRetten();
    PrvSetGWorld(gw);
}

}  // namespace pv::vectorshapes
