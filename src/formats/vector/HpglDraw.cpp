// The two passes of the HP-GL reader over the command stream. The
// measuring pass follows the pen in plotter units (0.025 mm, y upwards) and
// grows the extent, collects the colours and the page starts; the drawing
// pass follows it in pixels and draws with QuickDraw into the image, which
// is the current port. A user point becomes plotter units as user x SC
// factor, turned by the orientation, plus P1 for absolute points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/vector/HpglReader.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace pv::hpgl {

namespace {

constexpr double kGrad = std::numbers::pi / 180.0;
constexpr SInt16 kStrhpglvermessen = 269;

// A pixel coordinate as QuickDraw takes it: rounded (halves away from
// zero) and held within 16 bits.
short HgKurz(double v) {
    // NaN passes through a clamp unchanged and has no valid conversion to short, so it becomes 0
    // first.
    if (!(v == v)) return 0;
    return short(std::clamp(std::round(v), -32767.0, 32767.0));
}

// Holds plotter units or pixels, depending on the function; HgPixel is the step from one to the
// other.
struct HgPunkt {
    double x = 0, y = 0;
};

// Quarter turns anticlockwise with y upwards: orientation 1 takes (10, 0) to (0, 10). The mask
// keeps the value within the four cases.
HgPunkt HgGedreht(const Hpglzustandrec& z, double x, double y) {
    switch (z.orientierung & 3) {
        case 1: return {-y, x};
        case 2: return {-x, -y};
        case 3: return {y, -x};
        default: return {x, y};
    }
}

// User units to plotter units: absolute points add P1.
HgPunkt HgAbsolut(const Hpglzustandrec& z, double x, double y) {
    // SC's lower left user point lies at P1.
    HgPunkt p = HgGedreht(z, (x - z.scursprungx) * z.scfaktorx, (y - z.scursprungy) * z.scfaktory);
    // P1 is added after the turn, so it is itself not turned. With factor 2, user origin 0 and P1
    // at 100, an unturned user x of 5 lies at 110.
    return {p.x + z.p1x, p.y + z.p1y};
}
// A distance has no origin, so neither SC's user origin nor P1 enters here.
HgPunkt HgRelativ(const Hpglzustandrec& z, double x, double y) {
    return HgGedreht(z, x * z.scfaktorx, y * z.scfaktory);
}

// Plotter units to pixels.
HgPunkt HgPixel(const Hpglzustandrec& z, HgPunkt p) {
    // The y axis is turned round at the top of the extent, and the 2 is the margin. With maxy 1000
    // and 0.1 pixels a unit, y 1000 lands on row 2 and y 0 on row 102.
    return {(p.x - z.transminx) * z.skalax + 2, (z.maxy - p.y) * z.skalay + 2};
}

// A point that is infinite or NaN is left out, because a single one would ruin the frame for the
// whole plot.
void HgErweitern(Hpglzustandrec& z, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    z.minx = std::min(z.minx, x);
    z.maxx = std::max(z.maxx, x);
    z.miny = std::min(z.miny, y);
    z.maxy = std::max(z.maxy, y);
}

// Values outside the byte range are held at its ends: -3 becomes 0 and 300 becomes 255.
UInt8 HgKomponente(double v) { return UInt8(std::clamp(std::round(v), 0.0, 255.0)); }

// A colour (components 0 to 255) into the image palette, once.
void HgFarbeeintragen(Hpglzustandrec& z, UInt8 r, UInt8 g, UInt8 b) {
    // This keeps the index inside the palette. It also ends the collecting once a colour raster
    // has set the count to 1000.
    if (z.farbanzahl >= 256) return;
    for (SInt16 i = 0; i < z.farbanzahl; ++i) {
        const RGBColor& c = z.bild->Bildpalette[i];
        if ((c.red >> 8) == r && (c.green >> 8) == g && (c.blue >> 8) == b) return;
    }
    // Multiplying by 257 repeats the byte in both halves of the 16 bits, so 255 becomes 65535 and
    // the high byte compared above is the original value.
    z.bild->Bildpalette[z.farbanzahl++] = RGBColor{UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)};
}

// The colours of the settings count only while the plot has no pen table of its own; with a table
// the colours come in through HgStiftfarbe. The range check also guards the index into the eight
// pens.
void HgEinstellungsfarbe(Hpglzustandrec& z, SInt32 stift) {
    if (z.stifttabellevorhanden || stift < 1 || stift > 8) return;
    const RGBColor& c = z.einstellungen.pens[stift - 1].colour;
    HgFarbeeintragen(z, UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8));
}

SInt16 HgStiftnummer(double v) { return SInt16(std::clamp(std::round(v), 0.0, 32767.0)); }

// ---- Pens (drawing pass)

void Stiftsetzen(Hpglzustandrec& z) {
    // The offset is cleared first because pen 0 and pens without an entry return early and must
    // not inherit the offset of the pen before.
    z.stiftversatzx = z.stiftversatzy = 0;
    const SInt32 p = z.aktuellerstift;
    double breite = 0;
    if (z.stifttabellevorhanden && p >= 0 && p < z.stiftanzahl) {
        const Stifttabelleneintrag& e = z.stifttabelle[std::size_t(p)];
        const RGBColor c{UInt16(e.rot * 257), UInt16(e.gruen * 257), UInt16(e.blau * 257)};
        RGBForeColor(&c);
        if (p == 0) return;  // pen 0 has a colour but no width
        // In the table a pen's colour stands at its own number but its width one entry lower.
        // HgStiftbreite writes the widths with the same shift, so the two must be changed
        // together.
        breite = z.stifttabelle[std::size_t(p - 1)].breite;
    } else if (p >= 1 && p <= 8) {
        RGBForeColor(&z.einstellungen.pens[p - 1].colour);
        breite = z.stiftbreiten[p - 1];
    } else {
        const RGBColor schwarz{0, 0, 0};
        RGBForeColor(&schwarz);
        return;
    }
    // Millimetres to pixels by way of inches: 1 mm at a resolution of 102 gives 4.02, hence a pen
    // of 4 pixels and an offset of -2.
    double w = breite / 25.4 * z.einstellungen.resolution;
    // Written as a negation so that NaN as well as widths below a pixel end at 1; a pen of size 0
    // would draw nothing.
    if (!(w >= 1)) w = 1;
    w = std::min(w, 255.0);  // broader pens only slow the drawing down
    // QuickDraw's pen hangs to the right of and below its point. Moving it back by half its size
    // centres the line on the plotted path.
    z.stiftversatzx = z.stiftversatzy = SInt16(-std::round(w * 0.5));
    PenSize(short(std::round(w)), short(std::round(w)));
}

// ---- Lines and polygons (drawing pass)

bool HgPolygonaufnahme(const Hpglzustandrec& z) { return z.polygonmodus || z.subpolygonmodus; }

// While a region is open, LineTo adds to the region and shows nothing. The point is therefore also
// stored in the outline, from which Polygonumrandung can draw it later.
void HgZiehen(Hpglzustandrec& z, short h, short v) {
    if (HgPolygonaufnahme(z) && !z.polygonumrisse.empty()) z.polygonumrisse.back().push_back({h, v});
    LineTo(h, v);
}

// Begins a new outline and keeps its start, to which Polygonmodus draws the closing edge when the
// region is closed.
void HgPolygonanfang(Hpglzustandrec& z, short h, short v) {
    z.polygonstartx = h;
    z.polygonstarty = v;
    z.polygonumrisse.push_back({{h, v}});
    MoveTo(h, v);
}

// Outside polygons a line is drawn only with the pen down, and it begins with its own MoveTo, so
// moves with the pen up need no QuickDraw call. Inside a polygon the pen's state is not asked:
// points join the outline either way. The first point of a subpolygon opens its outline instead of
// drawing a line to it. The callers update the pen position themselves.
void HgBisPunkt(Hpglzustandrec& z, HgPunkt alt, HgPunkt neu, bool vollstaendig) {
    const short ox = z.stiftversatzx, oy = z.stiftversatzy;
    if (!HgPolygonaufnahme(z)) {
        if (z.stiftunten) {
            MoveTo(short(HgKurz(alt.x) + ox), short(HgKurz(alt.y) + oy));
            if (vollstaendig) LineTo(short(HgKurz(neu.x) + ox), short(HgKurz(neu.y) + oy));
        }
    } else if (z.subpolygonstartoffen) {
        HgPolygonanfang(z, short(HgKurz(neu.x) + ox), short(HgKurz(neu.y) + oy));
        z.subpolygonstartoffen = false;
    } else if (vollstaendig) {
        HgZiehen(z, short(HgKurz(neu.x) + ox), short(HgKurz(neu.y) + oy));
    }
}

// Skips one comma and then blanks, line ends and semicolons, so that a parameter range holding
// nothing else counts as empty.
void HgParameterLeerzeichen(Hpglzustandrec& z, const UInt8* d) {
    SInt32& p = z.parameteranfang;
    if (p < z.parameterende && d[p] == ',') ++p;
    while (p < z.parameterende && (d[p] == ' ' || d[p] == '\r' || d[p] == '\n' || d[p] == ';')) ++p;
}

// The next pair of a line command's parameters, after the embedded PU and
// PD in front of it (absolute commands only): false when no x is left;
// `ganz` says whether the y was there too.
bool HgPaarlesen(Hpglzustandrec& z, const UInt8* d, bool eingebettet, double& x, double& y, bool& ganz) {
    // An embedded PU or PD takes effect before the pair that follows it, so one command can lift
    // and lower the pen in the middle of its list.
    bool unten = false;
    while (eingebettet && Hpgleingebettet(z, d, unten)) z.stiftunten = unten;
    bool fx = false;
    x = Hpglzahllesen(z, d, fx);
    if (!fx) return false;
    y = Hpglzahllesen(z, d, ganz);
    return true;
}

// A line command without points: with the pen down (outside polygons) a
// dot at the pen position.
void HgPunktohneparameter(Hpglzustandrec& z, const UInt8* d) {
    HgParameterLeerzeichen(z, d);
    if (z.parameteranfang >= z.parameterende && z.stiftunten && !HgPolygonaufnahme(z)) {
        // A line from a point to itself leaves one mark the size of QuickDraw's pen.
        const short h = short(HgKurz(z.stiftx) + z.stiftversatzx), v = short(HgKurz(z.stifty) + z.stiftversatzy);
        MoveTo(h, v);
        LineTo(h, v);
    }
}

void Absolutzeichnen(Hpglzustandrec& z, const UInt8* d) {
    HgPunktohneparameter(z, d);
    double x = 0, y = 0;
    bool fy = false;
    while (z.parameteranfang < z.parameterende && HgPaarlesen(z, d, true, x, y, fy)) {
        const HgPunkt neu = HgPixel(z, HgAbsolut(z, x, y));
        HgBisPunkt(z, {z.stiftx, z.stifty}, neu, fy);
        // A pair without its y leaves the pen where it was.
        if (fy) {
            z.stiftx = neu.x;
            z.stifty = neu.y;
        }
    }
    // Later PU and PD commands read their coordinates in this mode, see HgLinienbefehl.
    z.absolut = true;
}

void Relativzeichnen(Hpglzustandrec& z, const UInt8* d) {
    HgPunktohneparameter(z, d);
    double dx = 0, dy = 0;
    bool fy = false;
    while (z.parameteranfang < z.parameterende && HgPaarlesen(z, d, false, dx, dy, fy)) {
        const HgPunkt r = HgRelativ(z, dx, dy);
        const HgPunkt alt{z.stiftx, z.stifty};
        // The y step is subtracted because pixels count downwards. The pen position stays
        // unrounded and only the drawn coordinates are rounded: ten steps of 0.4 pixels move the
        // pen by 4, where rounding each step would leave it in place.
        const HgPunkt neu{alt.x + r.x * z.skalax, alt.y - r.y * z.skalay};
        if (HgPolygonaufnahme(z)) {
            // A relative first step starts the subpolygon at the old pen position and then draws
            // to the new one, unlike an absolute command, whose first point is itself the start.
            if (z.subpolygonstartoffen) {
                HgPolygonanfang(z, short(HgKurz(alt.x) + z.stiftversatzx), short(HgKurz(alt.y) + z.stiftversatzy));
                z.subpolygonstartoffen = false;
            }
            HgZiehen(z, short(HgKurz(neu.x) + z.stiftversatzx), short(HgKurz(neu.y) + z.stiftversatzy));
        } else {
            HgBisPunkt(z, alt, neu, true);
        }
        z.stiftx = neu.x;
        z.stifty = neu.y;
    }
    z.absolut = false;
}

// The pixel of a user point: absolute, or relative to the pen position.
HgPunkt HgZielpixel(const Hpglzustandrec& z, double x, double y, bool relativ) {
    if (!relativ) return HgPixel(z, HgAbsolut(z, x, y));
    const HgPunkt r = HgRelativ(z, x, y);
    return {z.stiftx + r.x * z.skalax, z.stifty - r.y * z.skalay};
}

void Rechteckzeichnen(Hpglzustandrec& z, const UInt8* d, bool relativ, bool fuellen) {
    bool f = false;
    const double x = Hpglzahllesen(z, d, f);
    const double y = Hpglzahllesen(z, d, f);
    const HgPunkt ecke = HgZielpixel(z, x, y, relativ);
    if (z.aktuellerstift == 0) return;
    // The corner may lie on any side of the pen, but QuickDraw needs top above bottom and left
    // before right, hence the minimum and maximum. The fields come in the order top, left, bottom,
    // right.
    Rect r{HgKurz(std::min(z.stifty, ecke.y)), HgKurz(std::min(z.stiftx, ecke.x)), HgKurz(std::max(z.stifty, ecke.y)),
           HgKurz(std::max(z.stiftx, ecke.x))};
    if (fuellen)
        PaintRect(&r);
    else
        FrameRect(&r);
}

// The square around a circle, in Rect's order of top, left, bottom, right.
Rect HgKasten(double cx, double cy, double r) {
    return Rect{HgKurz(cy - r), HgKurz(cx - r), HgKurz(cy + r), HgKurz(cx + r)};
}

void Bogenzeichnen(Hpglzustandrec& z, const UInt8* d, bool relativ) {
    bool f = false;
    const double x = Hpglzahllesen(z, d, f);
    const double y = Hpglzahllesen(z, d, f);
    const double bogen = Hpglzahllesen(z, d, f);
    const HgPunkt c = HgZielpixel(z, x, y, relativ);
    // The radius is not a parameter: it is the distance from the pen position to the centre.
    const double r = std::hypot(z.stiftx - c.x, z.stifty - c.y);
    if (!std::isfinite(r) || !std::isfinite(bogen)) return;
    const Rect kasten = HgKasten(c.x, c.y, r);
    // A sweep of exactly 360 ends where it began, so the pen position need not be computed again.
    if (bogen != 360) {
        // The y difference is taken the other way round, so the angle counts anticlockwise as in
        // the plot although pixels run downwards.
        const double a0 = Arctan2(c.y - z.stifty, z.stiftx - c.x);
        const double e = a0 + bogen * 0.017453292;
        // QuickDraw counts degrees clockwise from twelve o'clock. A pen to the right of the centre
        // has a0 = 0 and so starts at 90, three o'clock. For the same reason the sweep is passed
        // to FrameArc negated.
        const short startwinkel = short(std::lround(90 - a0 / kGrad));
        // The end point is set before the pen is tested, because an arc with the pen up still
        // moves the pen.
        z.stiftx = c.x + r * std::cos(e);
        z.stifty = c.y - r * std::sin(e);
        if (!z.stiftunten) return;
        if (z.polygonmodus && !z.subpolygonmodus) {
            // A sweep beyond a full turn adds nothing to the outline.
            const long schritte = std::lround(std::min(std::fabs(bogen), 360.0));
            // An arc in a polygon becomes straight steps of one degree, with both ends included: a
            // sweep of -90 gives 91 points, running clockwise.
            const double richtung = bogen > 0 ? kGrad : -kGrad;
            for (long i = 0; i <= schritte; ++i) {
                const double t = a0 + double(i) * richtung;
                HgZiehen(z, HgKurz(c.x + r * std::cos(t)), HgKurz(c.y - r * std::sin(t)));
            }
        } else if (!HgPolygonaufnahme(z)) {
            // Holding the sweep to one full turn also keeps it within a short.
            FrameArc(&kasten, startwinkel, short(-std::lround(std::clamp(bogen, -360.0, 360.0))));
        }
    } else if (z.stiftunten && !HgPolygonaufnahme(z)) {
        FrameOval(&kasten);
    }
}

void Polygonmodus(Hpglzustandrec& z, const UInt8* d) {
    bool f = false;
    const double v = Hpglzahllesen(z, d, f);
    // A missing parameter means 0, the start of a polygon. The clamp comes before the rounding so
    // that a huge number cannot overflow the integer.
    const long art = f ? std::lround(std::clamp(v, -10.0, 10.0)) : 0;
    if (art == 0) {
        // A start inside an open polygon is ignored: the open region is still being collected and
        // must be closed before another OpenRgn.
        if (z.polygonmodus) return;
        // The last polygon's region and outlines are kept until this point, so it can be both
        // filled and edged after it is closed.
        SetEmptyRgn(z.polygonregion);
        z.polygonumrisse.clear();
        OpenRgn();
        z.polygonmodus = true;
        // The pen position is the polygon's first corner.
        HgPolygonanfang(z, HgKurz(z.stiftx), HgKurz(z.stifty));
        z.subpolygonstartoffen = false;
        return;
    }
    if (art != 1 && art != 2) return;
    z.subpolygonstartoffen = false;
    // The closing edge belongs to the region only: edging draws the
    // outline as it was plotted.
    if (z.polygonmodus) {
        LineTo(z.polygonstartx, z.polygonstarty);
        CloseRgn(z.polygonregion);
        z.polygonmodus = false;
    } else if (z.subpolygonmodus) {
        LineTo(z.polygonstartx, z.polygonstarty);
        CloseRgn(z.subpolygonregion);
        z.subpolygonmodus = false;
        // The subpolygon is cut out of the region: a small square inside a large one leaves a
        // frame. The difference goes back into polygonregion, so further subpolygons cut into what
        // is left.
        DiffRgn(z.polygonregion, z.subpolygonregion, z.polygonregion);
    }
    if (art == 1) {
        // The next subpolygon has no starting point yet; the flag makes the next line command
        // supply it.
        OpenRgn();
        z.subpolygonmodus = true;
        z.subpolygonstartoffen = true;
    }
}

// EP: the outlines of the last polygon as they were plotted, with the
// current pen.
void Polygonumrandung(Hpglzustandrec& z) {
    // With a region open, these lines would join the region instead of appearing in the image.
    if (HgPolygonaufnahme(z)) return;
    for (const std::vector<Polygonpunkt>& umriss : z.polygonumrisse) {
        if (umriss.empty()) continue;
        MoveTo(umriss.front().h, umriss.front().v);
        for (const Polygonpunkt& p : umriss) LineTo(p.h, p.v);
    }
}

// ---- Encoded polylines

// Both passes: the bytes behind "PE" up to the next ';' (consumed). The
// measuring pass takes points as plotter units, the drawing pass as pixels.
void Pebefehl(Hpglzustandrec& z, const UInt8* d, SInt32& pos) {
    const SInt32 laenge = z.datenlaenge;
    // The number base holds for the rest of the command. The flags for absolute and pen up apply
    // to the next point only and are cleared after it.
    bool basis64 = true, erster = true, xgelesen = false, absolutnaechst = false, hebennaechst = false;
    double x = 0;
    while (pos < laenge) {
        const UInt8 c = d[pos];
        if (c == ';') {
            ++pos;
            break;
        }
        // Numbers begin with a byte from 63 upwards, while the control characters handled below
        // all lie under 63, so the first byte tells them apart. This branch relies on Pezahllesen
        // to move the position forward.
        if (c >= 63 && c <= 254) {
            const double wert = Pezahllesen(d, laenge, pos, basis64);
            // Coordinates come in pairs, so the first number is only held until its partner
            // arrives.
            if (!xgelesen) {
                x = wert;
                xgelesen = true;
                continue;
            }
            const double y = wert;
            if (z.vermessen) {
                z.stiftx = absolutnaechst ? (x - z.scursprungx) * z.scfaktorx + z.p1x : z.stiftx + x * z.scfaktorx;
                z.stifty = absolutnaechst ? (y - z.scursprungy) * z.scfaktory + z.p1y : z.stifty + y * z.scfaktory;
                // Points reached with the pen up grow the extent too; the measuring branch does
                // not look at that flag.
                HgErweitern(z, z.stiftx, z.stifty);
            } else {
                z.stiftx = absolutnaechst ? (x * z.scfaktorx - z.transminx) * z.skalax + 2
                                          : z.stiftx + x * z.scfaktorx * z.skalax;
                z.stifty = absolutnaechst ? (z.maxy - y * z.scfaktory) * z.skalay + 2
                                          : z.stifty - y * z.scfaktory * z.skalay;
                const short h = short(HgKurz(z.stiftx) + z.stiftversatzx);
                const short v = short(HgKurz(z.stifty) + z.stiftversatzy);
                // The first point of the command is a move, like one marked by '<', so no line is
                // drawn from wherever the pen stood.
                if (erster || hebennaechst)
                    MoveTo(h, v);
                else
                    LineTo(h, v);
            }
            erster = false;
            hebennaechst = absolutnaechst = xgelesen = false;
            continue;
        }
        ++pos;
        switch (c) {
            case '7': basis64 = false; break;
            case ':': {
                // The new pen holds beyond the end of this command. Measuring only notes its
                // colour, drawing sets it up at once.
                z.aktuellerstift = SInt16(std::clamp(Pezahllesen(d, laenge, pos, basis64), 0, 32767));
                if (z.vermessen)
                    HgEinstellungsfarbe(z, z.aktuellerstift);
                else
                    Stiftsetzen(z);
                break;
            }
            case '<':
                // A held x without its y is dropped here, so the next number starts a fresh pair.
                hebennaechst = true;
                xgelesen = false;
                break;
            // The value is read and thrown away; left in place, its digits would be taken for a
            // coordinate.
            case '>': (void)Pezahllesen(d, laenge, pos, basis64); break;
            case '=': absolutnaechst = true; break;
            default: break;
        }
    }
}

// ---- Labels

constexpr UInt8 kHgRoman8[][2] = {{0xBD, 0xA4}, {0xCC, 0x8A}, {0xCE, 0x9A}, {0xCF, 0x9F},
                                  {0xD8, 0x80}, {0xDA, 0x85}, {0xDB, 0x86}, {0xDE, 0xA7}};
constexpr UInt8 kHgCp437[][2] = {{0x81, 0x9F}, {0x84, 0x8A}, {0x8E, 0x80}, {0x94, 0x9A}, {0x99, 0x85}, {0x9A, 0x86}};

Str255 Labeltextholen(const Hpglzustandrec& z, const UInt8* d, SInt32 von, SInt32 bis) {
    std::string s;
    // A Str255 holds 255 characters at most. Control bytes do not count towards this, and
    // HgZeichenanzahl follows the same rule so that both passes see the same length.
    for (SInt32 p = von; p < bis && s.size() < 255; ++p) {
        UInt8 c = d[p];
        if (c < 32) continue;
        // The character set chosen by SD picks the replacement table; 277 is the value after SS
        // and at the start of a pass. Bytes without an entry stay as they are.
        if (z.zeichensatz == 277) {
            for (const auto& e : kHgRoman8)
                if (c == e[0]) {
                    c = e[1];
                    break;
                }
        } else {
            for (const auto& e : kHgCp437)
                if (c == e[0]) {
                    // The break is needed: in this table a replacement can also be the source byte
                    // of a later entry and would be replaced a second time.
                    c = e[1];
                    break;
                }
        }
        s += char(c);
    }
    return Str255(s);
}

// Label size in pixels (drawing) from millimetres; held to sizes a font can
// be drawn at.
SInt16 HgSchriftgroesse(double v) { return SInt16(std::clamp(std::round(v), 0.0, 2048.0)); }

// Labels are laid out in the plotter's character cells: each character
// takes 1.5 character widths along the direction, each line two character
// heights. A carriage return in the label brings the pen back to the start
// of its line, a line feed one line down (both along the direction).
struct HgLabelzeilen {
    double zelle = 0, zeile = 0, breite = 0;  // cell advance, line advance, character width
};
HgLabelzeilen HgLabelmasse(const Hpglzustandrec& z, double einheit) {
    // Millimetres divided by the size of a unit. The default label of 2.5 by 3.5 mm at 0.25 mm a
    // pixel gives a cell of 15, a line of 28 and a character width of 10.
    return HgLabelzeilen{1.5 * z.labelbreite / einheit, 2.0 * z.labelhoehe / einheit, z.labelbreite / einheit};
}

// The label's runs of characters between its line breaks, in order, with
// the line breaks between them: `lauf` for each run, `umbruch` for each
// carriage return ('\r') and line feed ('\n').
template <typename Lauf, typename Umbruch>
void HgLabellaeufe(const Hpglzustandrec& z, const UInt8* d, Lauf lauf, Umbruch umbruch) {
    SInt32 anfang = z.parameteranfang;
    // The loop runs one step past the last byte so that a run without a closing line break is
    // delivered as well; the end test comes first, so that byte is not read. "AB", a line feed and
    // "C" give a run of two, a break and a run of one. Empty runs are not reported.
    for (SInt32 p = z.parameteranfang; p <= z.parameterende; ++p) {
        const bool ende = p == z.parameterende;
        if (!ende && d[p] != '\r' && d[p] != '\n') continue;
        if (p > anfang) lauf(anfang, p);
        if (!ende) umbruch(d[p]);
        anfang = p + 1;
    }
}

// The characters of a run that are drawn (control bytes are dropped).
SInt32 HgZeichenanzahl(const UInt8* d, SInt32 von, SInt32 bis) {
    SInt32 n = 0;
    for (SInt32 p = von; p < bis; ++p) n += d[p] >= 32;
    return std::min<SInt32>(n, 255);
}

// The anchor of a run of width w and height h at (x, y) by the label
// origin (pixels, y down).
void HgLabelanker(SInt16 ursprung, double w, double h, double a, double& x, double& y) {
    SInt16 o = ursprung;
    // Origins outside 1 to 19, and 10, count as 1; 11 to 19 share the anchors of 1 to 9.
    if (o < 1 || o > 19 || o == 10) o = 1;
    // The last digit splits into a column (left, centre, right) and a row (bottom, middle, top).
    // Origin 5 gives 1 and 1, the middle of the text; origin 9 gives 2 and 2, its upper right
    // corner. The shifts below run along the turned text, not along the image's axes.
    const int spalte = (o % 10 - 1) / 3, zeile = (o % 10 - 1) % 3;
    const double ca = std::cos(a), sa = std::sin(a);
    if (spalte == 1) x -= 0.5 * w * ca + 0.5 * h * sa;
    if (spalte == 2) x -= w * ca + h * sa;
    if (zeile == 1) y += -0.5 * w * sa + 0.5 * h * ca;
    if (zeile == 2) y += -w * sa + h * ca;
}

void Labelzeichnen(Hpglzustandrec& z, const UInt8* d) {
    if (z.aktuellerstift == 0 || z.parameteranfang >= z.parameterende) return;
    const double pixelgroesse = z.einstellungen.scale > 0 ? z.einstellungen.scale : 0.25;
    // Font size in pixels: a factor of 1 and a height of 3.5 mm at 0.25 mm a pixel give 14. Below
    // one pixel nothing is drawn.
    const SInt16 s0 = HgSchriftgroesse(z.einstellungen.value * z.labelhoehe / pixelgroesse);
    if (s0 < 1) return;
    const HgLabelzeilen m = HgLabelmasse(z, pixelgroesse);
    TextFont(z.einstellungen.font);
    TextSize(s0);
    // The metrics belong to the port's current font, so font and size have to be set before this
    // call.
    FontInfo fi{};
    GetFontInfo(&fi);
    const double h = fi.ascent + fi.descent;
    const double a = z.labelrichtung, ca = std::cos(a), sa = std::sin(a);
    // The start of the current line (the carriage-return point).
    double zx = z.stiftx, zy = z.stifty;
    // The anchor is worked out for each run from the pen position, and the pen then moves on, so
    // later runs and later labels continue from there.
    HgLabellaeufe(
        z, d,
        [&](SInt32 von, SInt32 bis) {
            const Str255 text = Labeltextholen(z, d, von, bis);
            const SInt32 n = SInt32(text.length());
            if (n == 0) return;
            // There is no gap after the last character: three characters with a cell of 15 and a
            // width of 10 take 40.
            const double w = (n - 1) * m.zelle + m.breite;
            double x = z.stiftx, y = z.stifty;
            HgLabelanker(z.labelursprung, w, h, a, x, y);
            for (SInt32 i = 0; i < n; ++i) {
                // The characters are placed one by one because the plotter's cells, not the font's
                // own widths, set the spacing. Byte 0 of the Str255 is its length, hence the 1
                // added to the index.
                const Str255 zeichen(std::string(1, char(text.data[i + 1])));
                // Each character centred in its width at the start of its cell.
                const double versatz = i * m.zelle + 0.5 * (m.breite - StringWidth(zeichen));
                const double cx = x + versatz * ca, cyy = y - versatz * sa;
                if (a == 0) {
                    MoveTo(HgKurz(cx), HgKurz(cyy));
                    DrawString(zeichen);
                } else {
                    // When turned text cannot be drawn, it is tried again at half the size,
                    // stopping at success or once the size is 2 or less.
                    SInt16 g = s0;
                    while (g > 2 && !Gedrehtentextausgeben(zeichen, a, HgKurz(cx), HgKurz(cyy), g, s0))
                        g = SInt16(g / 2);
                    // The next character is centred by its StringWidth, which has to be measured
                    // at the label's own size.
                    if (g != s0) TextSize(s0);
                }
            }
            // The pen advances by whole cells, including the gap after the last character, so a
            // following label keeps the spacing.
            z.stiftx += n * m.zelle * ca;
            z.stifty -= n * m.zelle * sa;
        },
        [&](UInt8 c) {
            if (c == '\n') {
                // A line feed moves the return point together with the pen, so a carriage return
                // after it leads to the start of the new line.
                zx += m.zeile * sa, zy += m.zeile * ca;
                z.stiftx += m.zeile * sa, z.stifty += m.zeile * ca;
            } else {
                z.stiftx = zx, z.stifty = zy;
            }
        });
    Systemfontsetzen();
    TextSize(12);
}

void Labelvermessen(Hpglzustandrec& z, const UInt8* d) {
    if (z.parameteranfang >= z.parameterende) return;
    // The port is made at the first label and kept for the others; Hpglvermessen disposes of it at
    // the end of the pass.
    if (!z.messport) {
        z.messport = CreateNewPort();
    }
    // Measuring needs a port for the font calls, since the image does not exist yet. The caller's
    // port is put back as soon as the metrics are read.
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPort(z.messport);
    // Heights are taken at a fixed size and scaled: the plot's sizes in
    // plotter units can be far beyond any font size.
    constexpr SInt16 kBezug = 100;
    const double groesse = std::round(z.einstellungen.value * z.labelhoehe / kPlottereinheit);
    TextFont(z.einstellungen.font);
    TextSize(kBezug);
    FontInfo fi{};
    GetFontInfo(&fi);
    SetPort(alt);
    // A label of 3.5 mm is 140 plotter units high; metrics of 120 at size 100 then scale to 168.
    const double h = (fi.ascent + fi.descent) * groesse / kBezug;
    const HgLabelzeilen m = HgLabelmasse(z, kPlottereinheit);
    // Plotter units grow upwards: the anchor is found as in pixels with y
    // turned round.
    const double a = z.labelrichtung, ca = std::cos(a), sa = std::sin(a);
    double zx = z.stiftx, zy = z.stifty;
    HgLabellaeufe(
        z, d,
        [&](SInt32 von, SInt32 bis) {
            const SInt32 n = HgZeichenanzahl(d, von, bis);
            if (n == 0) return;
            const double w = (n - 1) * m.zelle + m.breite;
            double x = z.stiftx, y = -z.stifty;
            HgLabelanker(z.labelursprung, w, h, a, x, y);
            y = -y;
            // The four corners of the turned box are added one by one, since at a slant any of
            // them can be the outermost.
            HgErweitern(z, x, y);
            HgErweitern(z, x + w * ca - h * sa, y + w * sa + h * ca);
            HgErweitern(z, x + w * ca, y + w * sa);
            HgErweitern(z, x - h * sa, y + h * ca);
            // The advance follows the same rule as in Labelzeichnen. If the two differed,
            // everything placed after a label would be measured in one spot and drawn in another.
            z.stiftx += n * m.zelle * ca;
            z.stifty += n * m.zelle * sa;
        },
        [&](UInt8 c) {
            if (c == '\n') {
                // The y signs are the reverse of those in the drawing pass because plotter units
                // grow upwards.
                zx += m.zeile * sa, zy -= m.zeile * ca;
                z.stiftx += m.zeile * sa, z.stifty -= m.zeile * ca;
            } else {
                z.stiftx = zx, z.stifty = zy;
            }
        });
}

// CP spaces, lines: the pen moves by character cells along the label
// direction and by lines across it; without parameters to the start of
// the next line. Both passes (plotter units in the measuring one).
void HgZeichenschritt(Hpglzustandrec& z, const UInt8* d) {
    const double einheit = z.vermessen ? kPlottereinheit
                                       : (z.einstellungen.scale > 0 ? z.einstellungen.scale : 0.25);
    const HgLabelzeilen m = HgLabelmasse(z, einheit);
    bool f1 = false, f2 = false;
    double spalten = Hpglzahllesen(z, d, f1);
    double zeilen = Hpglzahllesen(z, d, f2);
    // Without parameters the step is one line downwards, which is two character heights.
    if (!f1) spalten = 0, zeilen = -1;
    // Steps that are not finite or are absurdly large leave the pen where it is.
    if (!std::isfinite(spalten) || !std::isfinite(zeilen) || std::fabs(spalten) > 1e6 || std::fabs(zeilen) > 1e6)
        return;
    const double a = z.labelrichtung, ca = std::cos(a), sa = std::sin(a);
    // Lines count upwards; y grows downwards in pixels.
    const double richtung = z.vermessen ? 1 : -1;
    // With an unturned label, a cell of 15 and a line of 28 pixels, CP 2,-1 moves the pen 30 to
    // the right and 28 down the image.
    z.stiftx += spalten * m.zelle * ca - zeilen * m.zeile * sa;
    z.stifty += richtung * (spalten * m.zelle * sa + zeilen * m.zeile * ca);
}

// ---- Commands of both passes

void HgLabelgroesse(Hpglzustandrec& z) {
    // Millimetres, the unit in which SI stores its sizes as well.
    z.labelbreite = 2.5;
    z.labelhoehe = 3.5;
}

void HgLabelbefehl(Hpglzustandrec& z, const UInt8* d) {
    bool f1 = false, f2 = false;
    switch (z.befehl) {
        case Hpglcode('D', 'T'):
            // The terminator is the raw byte behind the command and not a number. Without one it
            // goes back to byte 3.
            z.labelende = z.parameteranfang < z.parameterende ? d[z.parameteranfang] : 3;
            break;
        case Hpglcode('D', 'I'): {
            const double lauf = Hpglzahllesen(z, d, f1);
            const double steigung = Hpglzahllesen(z, d, f2);
            // Only the ratio of run and rise counts: 0,1 gives a quarter turn. Without parameters
            // labels run horizontally.
            z.labelrichtung = f1 ? Arctan2(steigung, lauf) : 0;
            break;
        }
        case Hpglcode('S', 'I'): {
            const double b = Hpglzahllesen(z, d, f1);
            const double h = Hpglzahllesen(z, d, f2);
            if (f1) {
                // SI gives centimetres, so 0.25 becomes 2.5 mm.
                z.labelbreite = b * 10;
                z.labelhoehe = h * 10;
            } else {
                HgLabelgroesse(z);
            }
            break;
        }
        case Hpglcode('S', 'R'): {
            double b = Hpglzahllesen(z, d, f1);
            double h = Hpglzahllesen(z, d, f2);
            if (!f1) {
                b = 0.75;
                h = 1.5;
            }
            const double groesse = z.einstellungen.scale;
            // SR gives percentages of the distance from P1 to P2. The default 0.75 over 10000
            // units at scale 0.25 gives 1.875 mm. IP changes P1 and P2, so the order of the two
            // commands matters.
            z.labelbreite = b / 100 * (z.p2x - z.p1x) * groesse / 10;
            z.labelhoehe = h / 100 * (z.p2y - z.p1y) * groesse / 10;
            break;
        }
        case Hpglcode('S', 'D'): {
            z.zeichensatz = 277;
            while (z.parameteranfang < z.parameterende) {
                const double art = Hpglzahllesen(z, d, f1);
                const double wert = Hpglzahllesen(z, d, f2);
                if (!f1) break;
                // The parameters are pairs of a kind and a value, and only kind 1, the character
                // set, is kept. A set of zero or less, or one too large for the integer, falls
                // back to 277.
                if (art == 1) {
                    const double s = std::round(wert);
                    z.zeichensatz = s <= 0 || s > 1e9 ? 277 : SInt32(s);
                }
            }
            break;
        }
        case Hpglcode('S', 'S'): z.zeichensatz = 277; break;
        default: break;
    }
}

// IP and SC, when the settings let the plot set its scaling.
void HgSkalierung(Hpglzustandrec& z, const UInt8* d) {
    // Noted before the permission is checked, because Hpglauspacken uses it to decide on a second
    // measuring pass with scaling allowed.
    if (z.befehl == Hpglcode('S', 'C') && z.parameteranfang < z.parameterende) z.scgesetzt = true;
    if (!z.ipscerlaubt) return;
    bool f = false;
    if (z.befehl == Hpglcode('I', 'P')) {
        // IP without parameters brings back the default corners from the settings.
        if (z.parameteranfang >= z.parameterende) {
            z.p1x = z.einstellungen.defaultParameters[0];
            z.p1y = z.einstellungen.defaultParameters[1];
            z.p2x = z.einstellungen.defaultParameters[2];
            z.p2y = z.einstellungen.defaultParameters[3];
            return;
        }
        z.p1x = Hpglzahllesen(z, d, f);
        z.p1y = Hpglzahllesen(z, d, f);
        z.p2x = Hpglzahllesen(z, d, f);
        z.p2y = Hpglzahllesen(z, d, f);
        return;
    }
    // Factors and origin are reset first, so SC without parameters, or with ranges that cannot be
    // used, returns to plain plotter units.
    z.scfaktorx = z.scfaktory = 1.0;
    z.scursprungx = z.scursprungy = 0;
    if (z.parameteranfang >= z.parameterende) return;
    const double x1 = Hpglzahllesen(z, d, f), x2 = Hpglzahllesen(z, d, f);
    const double y1 = Hpglzahllesen(z, d, f), y2 = Hpglzahllesen(z, d, f);
    const double art = Hpglzahllesen(z, d, f);
    if (art == 2) {
        if (x2 != 0 && y2 != 0) {
            z.p1x = x1 / x2;
            z.p1y = y1 / y2;
        }
        if (x2 > 0 && y2 > 0) {
            z.scfaktorx = x2;
            z.scfaktory = y2;
        }
        return;
    }
    // Either axis may run backwards (P2 below P1, as drawing programs set
    // it up to turn the page's y axis round): the factor is then negative.
    if (z.p2x - z.p1x != 0 && x2 - x1 != 0 && z.p2y - z.p1y != 0 && y2 - y1 != 0) {
        z.scfaktorx = (z.p2x - z.p1x) / (x2 - x1);
        z.scfaktory = (z.p2y - z.p1y) / (y2 - y1);
        z.scursprungx = x1;
        z.scursprungy = y1;
    }
}

// Both passes begin with this same state; a default changed for one alone would make the measured
// frame miss the drawing. The pen position and the pen table are not touched, so the callers set
// those themselves.
void HgPassanfang(Hpglzustandrec& z) {
    z.stiftunten = false;
    z.aktuellerstift = 1;
    z.labelursprung = 1;
    HgLabelgroesse(z);
    z.absolut = true;
    z.labelende = 3;
    z.labelrichtung = 0;
    z.orientierung = z.orientierungseinstellung;
    z.zeichensatz = 277;
    z.scfaktorx = z.scfaktory = 1.0;
    z.scursprungx = z.scursprungy = 0;
    z.p1x = z.einstellungen.defaultParameters[0];
    z.p1y = z.einstellungen.defaultParameters[1];
    z.p2x = z.einstellungen.defaultParameters[2];
    z.p2y = z.einstellungen.defaultParameters[3];
}

// ---- Pens of both passes

void HgNeuestifttabelle(Hpglzustandrec& z, const UInt8* d) {
    bool f = false;
    const double v = Hpglzahllesen(z, d, f);
    // A count beyond the table's limit is held there; every later use of a
    // pen number is checked against the count.
    const SInt32 n = SInt32(std::clamp(std::round(v), 1.0, double(kHpglmaxstifte)));
    // Only the measuring pass handles NP. The drawing pass works with the table as that pass left
    // it, and HgStiftfarbe then updates its colours again as the commands come by.
    z.stifttabelle.assign(std::size_t(n), Stifttabelleneintrag{});
    // The first eight pens take their widths from the settings, later ones 0.1 mm.
    for (SInt32 k = 0; k < n; ++k) z.stifttabelle[std::size_t(k)].breite = k < 8 ? z.einstellungen.pens[k].width : 0.1;
    z.stiftanzahl = n;
    z.stifttabellevorhanden = true;
}

void HgStiftfarbe(Hpglzustandrec& z, const UInt8* d) {
    if (z.parameteranfang >= z.parameterende) return;
    bool f = false;
    const double stift = std::round(Hpglzahllesen(z, d, f));
    const UInt8 r = HgKomponente(Hpglzahllesen(z, d, f));
    const UInt8 g = HgKomponente(Hpglzahllesen(z, d, f));
    const UInt8 b = HgKomponente(Hpglzahllesen(z, d, f));
    // The colour counts as soon as it is defined, whether or not a pen draws with it later.
    if (z.vermessen) HgFarbeeintragen(z, r, g, b);
    if (z.stifttabellevorhanden && stift >= 0 && stift < z.stiftanzahl) {
        Stifttabelleneintrag& e = z.stifttabelle[std::size_t(stift)];
        e.rot = r;
        e.gruen = g;
        e.blau = b;
    }
    // QuickDraw keeps the colour set when the pen was chosen, so a new colour for the pen in use
    // has to be passed on at once.
    if (!z.vermessen && stift == z.aktuellerstift) {
        const RGBColor c{UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)};
        RGBForeColor(&c);
    }
}

void HgStiftbreite(Hpglzustandrec& z, const UInt8* d) {
    bool f = false, fp = false;
    double breite = Hpglzahllesen(z, d, f);
    if (!f) breite = 0.35;
    const double p = std::round(Hpglzahllesen(z, d, fp));
    // Without a pen number the width applies to all pens. With one, the table is used where it has
    // that pen, otherwise the eight widths from the settings.
    if (fp) {
        if (z.stifttabellevorhanden && p >= 1 && p <= z.stiftanzahl)
            z.stifttabelle[std::size_t(p - 1)].breite = breite;
        else if (p >= 1 && p <= 8)
            z.stiftbreiten[SInt32(p) - 1] = breite;
    } else if (z.stifttabellevorhanden) {
        for (Stifttabelleneintrag& e : z.stifttabelle) e.breite = breite;
    } else {
        std::fill(std::begin(z.stiftbreiten), std::end(z.stiftbreiten), breite);
    }
    // Applies a changed width to the pen in use, which would otherwise keep its old size until the
    // next SP.
    Stiftsetzen(z);
}

// ---- Measuring of lines, rectangles, circles and arcs

void Absolutvermessen(Hpglzustandrec& z, const UInt8* d) {
    double x = 0, y = 0;
    bool fy = false;
    // Measuring stops at a pair without its y, which also leaves the pen unmoved when drawing.
    while (z.parameteranfang < z.parameterende && HgPaarlesen(z, d, true, x, y, fy) && fy) {
        const HgPunkt p = HgAbsolut(z, x, y);
        z.stiftx = p.x;
        z.stifty = p.y;
        // Moves with the pen up do not widen the image. The point where a stroke begins is added
        // by PD in HgGemeinsamerbefehl.
        if (z.stiftunten) HgErweitern(z, p.x, p.y);
    }
    z.absolut = true;
}

void Relativvermessen(Hpglzustandrec& z, const UInt8* d) {
    double dx = 0, dy = 0;
    bool fy = false;
    while (z.parameteranfang < z.parameterende && HgPaarlesen(z, d, false, dx, dy, fy)) {
        const HgPunkt r = HgRelativ(z, dx, dy);
        z.stiftx += r.x;
        z.stifty += r.y;
        if (z.stiftunten) HgErweitern(z, z.stiftx, z.stifty);
    }
    z.absolut = false;
}

void Rechteckvermessen(Hpglzustandrec& z, const UInt8* d, bool relativ) {
    bool f = false;
    const double x = Hpglzahllesen(z, d, f);
    const double y = Hpglzahllesen(z, d, f);
    const HgPunkt p = relativ ? HgRelativ(z, x, y) : HgAbsolut(z, x, y);
    // The rectangle spans the pen position and its corner: both count.
    HgErweitern(z, z.stiftx, z.stifty);
    z.stiftx = relativ ? z.stiftx + p.x : p.x;
    z.stifty = relativ ? z.stifty + p.y : p.y;
    HgErweitern(z, z.stiftx, z.stifty);
}

void Bogenvermessen(Hpglzustandrec& z, const UInt8* d, bool relativ) {
    bool f = false;
    const double ux = Hpglzahllesen(z, d, f), uy = Hpglzahllesen(z, d, f);
    const double x = (relativ ? ux : ux - z.scursprungx) * z.scfaktorx;
    const double y = (relativ ? uy : uy - z.scursprungy) * z.scfaktory;
    const double bogen = Hpglzahllesen(z, d, f);
    const double cx = relativ ? z.stiftx + x : x + z.p1x;
    const double cy = relativ ? z.stifty + y : y + z.p1y;
    const double r = std::hypot(z.stiftx - cx, z.stifty - cy);
    if (!std::isfinite(r) || !std::isfinite(bogen)) return;
    if (bogen != 360) {
        const double a = Arctan2(z.stifty - cy, z.stiftx - cx) / kGrad;
        // Brings the end angle into the range from 0 to 360: 350 plus 20 gives 10. Adding 360
        // between the two remainders turns a negative first result positive.
        const double e = std::fmod(std::fmod(a + bogen, 360.0) + 360.0, 360.0);
        const double ziel = (bogen < 0 ? a : e) * kGrad;
        z.stiftx = cx + r * std::cos(ziel);
        z.stifty = cy + r * std::sin(ziel);
    }
    // The box of the whole circle is counted even for a short arc. The frame may come out larger
    // than needed but does hold the arc.
    HgErweitern(z, cx - r, cy - r);
    HgErweitern(z, cx + r, cy + r);
}

void Fensterzeichnen(Hpglzustandrec& z, const UInt8* d) {
    // Without parameters the window is the whole image, which is how IW lifts an earlier window.
    Rect r{0, 0, short(std::min<SInt32>(z.bildhoehe, 32767)), short(std::min<SInt32>(z.bildbreite, 32767))};
    if (z.parameteranfang < z.parameterende) {
        bool f = false;
        const double x1 = Hpglzahllesen(z, d, f), y1 = Hpglzahllesen(z, d, f);
        const double x2 = Hpglzahllesen(z, d, f), y2 = Hpglzahllesen(z, d, f);
        // The window is given in plotter units, whatever SC sets.
        const HgPunkt a = HgPixel(z, HgPunkt{x1, y1}), b = HgPixel(z, HgPunkt{x2, y2});
        // One pixel more on each side keeps lines that run along the window's edge. The corners
        // may come in any order, hence the minimum and maximum.
        r = Rect{short(HgKurz(std::min(a.y, b.y)) - 1), short(HgKurz(std::min(a.x, b.x)) - 1),
                 short(HgKurz(std::max(a.y, b.y)) + 1), short(HgKurz(std::max(a.x, b.x)) + 1)};
    }
    ClipRect(&r);
}

// Empties the page table. Entry 0 is the start of the data, so the first page needs no PG in front
// of it.
void HgFarbstand(Hpglzustandrec& z) {
    z.seitenanzahl = 0;
    z.seitenanfaenge[0] = 0;
}

// Grows a measured pen position of an absolute or relative command with
// the pen down.
void HgLinienbefehl(Hpglzustandrec& z, const UInt8* d, bool messen) {
    // PA and PR name their own mode; PU and PD take the one the last line command left in absolut.
    const bool absolut = z.befehl == Hpglcode('P', 'A') || (z.befehl != Hpglcode('P', 'R') && z.absolut);
    if (messen)
        absolut ? Absolutvermessen(z, d) : Relativvermessen(z, d);
    else
        absolut ? Absolutzeichnen(z, d) : Relativzeichnen(z, d);
}

// The commands both passes take alike (lines through the pass's own
// measuring or drawing): true when the command was one of them.
bool HgGemeinsamerbefehl(Hpglzustandrec& z, const UInt8* d, bool messen) {
    switch (z.befehl) {
        case Hpglcode('P', 'D'):
            // The measuring functions add only the points a line leads to, so its starting point
            // has to be counted here, while the pen is still on it.
            if (messen) HgErweitern(z, z.stiftx, z.stifty);
            z.stiftunten = true;
            HgLinienbefehl(z, d, messen);
            return true;
        case Hpglcode('P', 'U'):
            // The pen is lifted before the coordinates are read, so the move to them leaves no
            // line.
            z.stiftunten = false;
            HgLinienbefehl(z, d, messen);
            return true;
        case Hpglcode('P', 'A'):
        case Hpglcode('P', 'R'): HgLinienbefehl(z, d, messen); return true;
        case Hpglcode('P', 'C'): HgStiftfarbe(z, d); return true;
        case Hpglcode('C', 'P'): HgZeichenschritt(z, d); return true;
        case Hpglcode('L', 'O'): {
            bool f = false;
            const double o = Hpglzahllesen(z, d, f);
            // The clamp only keeps the cast in range; HgLabelanker treats numbers that name no
            // origin as 1.
            z.labelursprung = SInt16(std::clamp(std::round(o), -1.0, 100.0));
            return true;
        }
        case Hpglcode('I', 'P'):
        case Hpglcode('S', 'C'): HgSkalierung(z, d); return true;
        case Hpglcode('D', 'T'):
        case Hpglcode('D', 'I'):
        case Hpglcode('S', 'I'):
        case Hpglcode('S', 'R'):
        case Hpglcode('S', 'D'):
        case Hpglcode('S', 'S'): HgLabelbefehl(z, d); return true;
        default: return false;
    }
}

}  // namespace

// ---- PCL rasters

void Hpglrasterzeile(Hpglzustandrec& z, const UInt8* d, SInt32 anfang, SInt32 anzahl) {
    // For the frame Hpglrasterende needs only the number of rows, so their bytes are not unpacked
    // in this pass.
    if (z.vermessen) {
        if (z.rasterzeilen < INT32_MAX) ++z.rasterzeilen;
        return;
    }
    // The rows are collected at the depth they will be placed at: the sum
    // of the three primaries' bits, 1 when no configuration came.
    SInt32 tiefe = z.primaerbits[0] + z.primaerbits[1] + z.primaerbits[2];
    if (tiefe == 0) tiefe = 1;
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 24 && tiefe != 32) return;
    if (z.rasterbreite < 1 || z.rasterbreite > kHpglrasterbreite) return;
    // At 24 bits a row holds three bytes a pixel without padding; Hpglrasterende widens them to
    // four later.
    const SInt32 laenge = tiefe == 24 ? 3 * z.rasterbreite : Bpsminimalbestimmen(tiefe, z.rasterbreite);
    // The first row fixes depth and row length for the raster, since all its rows share one
    // buffer.
    if (z.rasterzeilen == 0) {
        z.rasterdaten.clear();
        z.rastertiefe = SInt16(tiefe);
        z.rasterzeilenlaenge = laenge;
    } else if (tiefe != z.rastertiefe || laenge != z.rasterzeilenlaenge) {
        return;  // a row of another configuration inside one raster
    }
    // A raster beyond what an image may hold is cut there.
    const SInt64 neu = SInt64(z.rasterzeilen + 1) * laenge;
    if (z.rasterzeilen >= 32767 || neu > pv::graphics::MaxImagePixels()) return;
    // New bytes are zero, so a row with too little data is blank at its end.
    z.rasterdaten.resize(std::size_t(neu), 0);
    UInt8* zeile = z.rasterdaten.data() + SInt64(z.rasterzeilen) * laenge;
    const UInt8* q = d + anfang;
    const UInt8* qende = q + anzahl;
    // Method 2 is run-length coding: a count byte up to 127 is followed by that many bytes plus
    // one to copy, one above 128 by a single byte to repeat 257 minus count times, and 128 does
    // nothing. So 2 copies three bytes and 254 repeats one three times. Both kinds are cut at the
    // end of the row, and copying also at the end of the data.
    if (z.kompression == 2) {
        SInt32 gefuellt = 0;
        while (q < qende && gefuellt < laenge) {
            const UInt8 n = *q++;
            if (n <= 127) {
                const SInt32 k = SInt32(std::min<SInt64>({SInt64(n) + 1, qende - q, laenge - gefuellt}));
                std::memcpy(zeile + gefuellt, q, std::size_t(k));
                q += std::min<SInt64>(SInt64(n) + 1, qende - q);
                gefuellt += k;
            } else if (n > 128) {
                if (q >= qende) break;
                const SInt32 k = std::min<SInt32>(257 - n, laenge - gefuellt);
                std::memset(zeile + gefuellt, *q++, std::size_t(k));
                gefuellt += k;
            }
        }
    } else if (z.kompression <= 0) {
        std::memcpy(zeile, q, std::size_t(std::min<SInt64>(anzahl, laenge)));
    }
    ++z.rasterzeilen;
}

void Hpglrasterende(Hpglzustandrec& z) {
    const double ppi = Hpglpixelproinch(z);
    // A raster without a resolution has no size: it is dropped.
    if (z.rasteraufloesung >= 1 && z.rasterzeilen > 0 && z.rasterbreite > 0) {
        // Image pixels for one raster pixel: at 102 pixels an inch a raster of 300 an inch has k =
        // 0.34, so 1000 columns cover 340.
        const double k = ppi / z.rasteraufloesung;
        const double breite = std::round(z.rasterbreite * k), hoehe = std::round(z.rasterzeilen * k);
        if (z.vermessen) {
            // The raster's pixels in plotter units, so that the image frame
            // holds it from the plot's origin.
            const double s = kPlottereinheit / (z.einstellungen.scale > 0 ? z.einstellungen.scale : 0.25);
            HgErweitern(z, 0, 0);
            HgErweitern(z, (z.rasterx + breite) / s, (z.rastery + hoehe) / s);
            // The count is no real number of colours. It makes Hpglauspacken choose 32 bits and
            // stops further entries in the palette.
            if (z.primaerbits[0] + z.primaerbits[1] + z.primaerbits[2] >= 2) z.farbanzahl = 1000;
        } else if (!z.rasterdaten.empty()) {
            const SInt16 tiefe = z.rastertiefe == 24 ? 32 : z.rastertiefe;
            SInt32 zeilenlaenge = z.rasterzeilenlaenge;
            if (z.rastertiefe == 24) {
                // Three bytes a pixel become four.
                std::vector<UInt8> voll(std::size_t(z.rasterzeilen) * z.rasterbreite * 4);
                for (SInt64 i = 0; i < SInt64(z.rasterzeilen) * z.rasterbreite; ++i) {
                    // A 32-bit pixel has its unused byte in front: pixel 2 goes from bytes 6 to 8
                    // to bytes 9 to 11, with 0xFF at byte 8.
                    voll[std::size_t(4 * i)] = 0xFF;
                    std::memcpy(&voll[std::size_t(4 * i + 1)], &z.rasterdaten[std::size_t(3 * i)], 3);
                }
                z.rasterdaten.swap(voll);
                zeilenlaenge = 4 * z.rasterbreite;
            }
            Bildpalette grau{};
            // Indexed PCL rasters print their set bits: index 0 is white.
            if (tiefe <= 8) Graustufenpalettesetzen(grau, tiefe, true);
            Handle daten = NewHandle(Size(z.rasterdaten.size()));
            if (daten) {
                std::memcpy(*daten, z.rasterdaten.data(), z.rasterdaten.size());
                GWorldPtr raster = nullptr;
                CTabHandle farben = nullptr;
                // The port saved by Hpglauspacken is put back while the raster's world is made and
                // is then saved again, so that the closing GWorldRestaurieren there still finds
                // it. Afterwards the image must be made the current port again.
                GWorldRestaurieren();
                const SInt32 status = Prvnewgworldctabfromdatahdl(&raster, &farben, z.rasterbreite, z.rasterzeilen,
                                                                  tiefe, grau, &daten, zeilenlaenge);
                GWorldRetten();
                PrvSetGWorld(z.ziel);
                if (status == noErr && raster) {
                    const Rect quelle{0, 0, short(z.rasterzeilen), short(z.rasterbreite)};
                    const short x = HgKurz(z.rasterx), y = HgKurz(z.rastery);
                    // The target has the size computed above, so the copy also does the scaling.
                    const Rect ziel{y, x, HgKurz(y + hoehe), HgKurz(x + breite)};
                    Prvcopybitsgworldtogworld(raster, z.ziel, quelle, ziel, srcCopy, nullptr);
                }
                if (raster) PrvDisposeGWorld(&raster);
                if (farben) PrvDisposeCTab(&farben);
                // The handle went in by its address; it is released here only if it is still set
                // after the call.
                if (daten) DisposeHandle(daten);
            }
        }
    }
    // A count of zero makes the next row start a new raster. This also happens when the raster was
    // dropped.
    z.rasterzeilen = 0;
    z.rasterdaten.clear();
    z.rasterdaten.shrink_to_fit();
}

// ---- The passes

bool Hpglvermessen(Hpglzustandrec& z, const UInt8* d, SInt32& pos, bool& abgebrochen) {
    Bildpalette& palette = z.bild->Bildpalette;
    std::fill(std::begin(palette), std::end(palette), RGBColor{0, 0, 0});
    // White, the colour of the empty image, is entry 0 and already counted.
    palette[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    z.farbanzahl = 1;
    pos = 0;
    // Data that begin with a blank and a byte 3 have their first four bytes skipped, or fewer if
    // the data are shorter.
    if (z.datenlaenge >= 2 && d[0] == ' ' && d[1] == 3) pos = std::min<SInt32>(4, z.datenlaenge);
    z.fortschrittsschwelle = 10000;
    z.fortschrittsbasis = 0;
    // The limits start the wrong way round so that the first point sets all four. If none comes,
    // the extent stays negative and HpglSeite falls back to its smallest side.
    z.minx = z.miny = 1e20;
    z.maxx = z.maxy = -1e20;
    HgPassanfang(z);
    HgFarbstand(z);
    z.rasterzeilen = 0;
    z.kompression = -1;
    z.vermessen = true;
    z.stiftanzahl = 1;
    z.stifttabellevorhanden = false;
    z.stifttabelle.clear();
    z.stiftx = z.stifty = 0;

    bool erster = true;
    while (pos < z.datenlaenge && !abgebrochen) {
        Hpglbefehllesen(z, d, pos, !erster, abgebrochen);
        if (z.befehl == 0) continue;
        if (erster) {
            // The first command decides whether the data are HP-GL at all: an unknown one ends the
            // loop with erster still set, and the pass returns false.
            if (!Hpglbefehlbekannt(z.befehl, true)) break;
            erster = false;
            // The dialog is touched only after the first command was recognised, so foreign data
            // do not make it appear.
            if (z.prozent) {
                Infotitelausgebennr(z.prozent, kStrhpglvermessen);
                Prozentbalkenzeichnen(z.prozent, true);
            }
            z.fortschrittsschwelle = 0;
        }
        if (HgGemeinsamerbefehl(z, d, true)) continue;
        switch (z.befehl) {
            case Hpglcode('E', 'A'):
            case Hpglcode('R', 'A'): Rechteckvermessen(z, d, false); break;
            case Hpglcode('E', 'R'):
            case Hpglcode('R', 'R'): Rechteckvermessen(z, d, true); break;
            case Hpglcode('C', 'I'): {
                bool f = false;
                // The radius takes the x factor. If that is negative the two corners swap places,
                // which the minimum and maximum in HgErweitern absorb.
                const double r = Hpglzahllesen(z, d, f) * z.scfaktorx;
                HgErweitern(z, z.stiftx - r, z.stifty - r);
                HgErweitern(z, z.stiftx + r, z.stifty + r);
                break;
            }
            case Hpglcode('A', 'A'): Bogenvermessen(z, d, false); break;
            case Hpglcode('A', 'R'): Bogenvermessen(z, d, true); break;
            // The points of PE are not in the parameter range; Pebefehl reads them from the stream
            // and moves the position behind them.
            case Hpglcode('P', 'E'): Pebefehl(z, d, pos); break;
            case Hpglcode('L', 'B'): Labelvermessen(z, d); break;
            case Hpglcode('N', 'P'): HgNeuestifttabelle(z, d); break;
            case Hpglcode('S', 'P'): {
                bool f = false;
                z.aktuellerstift = HgStiftnummer(Hpglzahllesen(z, d, f));
                HgEinstellungsfarbe(z, z.aktuellerstift);
                break;
            }
            case Hpglcode('P', 'G'):
                // Pages past the table's 100 are not offered.
                if (z.seitenanzahl < kHpglseiten - 1) {
                    // The count goes up first, so the page after the first PG is entry 1. The
                    // stored position lies behind the command, since drawing stops at a PG.
                    ++z.seitenanzahl;
                    z.seitenanfaenge[z.seitenanzahl] = pos;
                }
                break;
            default: break;
        }
    }
    // Reached after a cancelled pass too, so the port for the labels is not left over.
    if (z.messport) {
        DisposePort(z.messport);
        z.messport = nullptr;
    }
    z.rasterdaten.clear();
    return !erster && !abgebrochen;
}

void Hpglzeichnen(Hpglzustandrec& z, const UInt8* d, SInt32& pos, bool& abgebrochen, SInt32 seite) {
    seite = std::clamp<SInt32>(seite, 0, std::min(z.seitenanzahl, kHpglseiten - 1));
    pos = z.seitenanfaenge[seite];
    if (z.datenlaenge >= 2 && d[0] == ' ' && d[1] == 3) pos = std::min<SInt32>(pos + 4, z.datenlaenge);
    HgPassanfang(z);
    // The commands shared by both passes look at this flag to tell plotter units from pixels.
    z.vermessen = false;
    z.rasterzeilen = 0;
    z.kompression = -1;
    // Widths set by PW during an earlier drawing are replaced by those of the settings.
    for (int i = 0; i < 8; ++i) z.stiftbreiten[i] = z.einstellungen.pens[i].width;
    z.stiftx = -z.skalax * z.transminx;
    z.stifty = z.skalay * z.maxy;
    z.polygonmodus = z.subpolygonmodus = z.subpolygonstartoffen = false;
    z.polygonumrisse.clear();
    // The empty range makes the Fensterzeichnen call below clip to the whole image.
    z.parameteranfang = z.parameterende = 0;
    Fensterzeichnen(z, d);  // no parameters: the whole image

    while (pos < z.datenlaenge && !abgebrochen) {
        Hpglbefehllesen(z, d, pos, true, abgebrochen);
        if (z.befehl == Hpglcode('P', 'G')) break;
        if (HgGemeinsamerbefehl(z, d, false)) continue;
        switch (z.befehl) {
            case Hpglcode('E', 'A'): Rechteckzeichnen(z, d, false, false); break;
            case Hpglcode('R', 'A'): Rechteckzeichnen(z, d, false, true); break;
            case Hpglcode('E', 'R'): Rechteckzeichnen(z, d, true, false); break;
            case Hpglcode('R', 'R'): Rechteckzeichnen(z, d, true, true); break;
            case Hpglcode('C', 'I'): {
                bool f = false;
                const double r = Hpglzahllesen(z, d, f) * z.scfaktorx * z.skalax;
                if (z.aktuellerstift != 0 && std::isfinite(r)) {
                    const Rect kasten = HgKasten(z.stiftx, z.stifty, r);
                    FrameOval(&kasten);
                }
                break;
            }
            case Hpglcode('A', 'A'): Bogenzeichnen(z, d, false); break;
            case Hpglcode('A', 'R'): Bogenzeichnen(z, d, true); break;
            case Hpglcode('P', 'M'): Polygonmodus(z, d); break;
            case Hpglcode('F', 'P'):
                // Only a closed polygon can be filled. The region is kept, so EP can still draw
                // its outline afterwards.
                if (!z.polygonmodus && !EmptyRgn(z.polygonregion)) PaintRgn(z.polygonregion);
                break;
            case Hpglcode('E', 'P'): Polygonumrandung(z); break;
            case Hpglcode('P', 'E'): Pebefehl(z, d, pos); break;
            case Hpglcode('L', 'B'): Labelzeichnen(z, d); break;
            case Hpglcode('P', 'W'): HgStiftbreite(z, d); break;
            case Hpglcode('S', 'P'): {
                bool f = false;
                z.aktuellerstift = HgStiftnummer(Hpglzahllesen(z, d, f));
                Stiftsetzen(z);
                break;
            }
            case Hpglcode('I', 'N'):
            case Hpglcode('D', 'F'): {
                // IN and DF reset pen, label and mode, while P1, P2 and the scaling factors are
                // carried over the reset.
                const double p1x = z.p1x, p1y = z.p1y, p2x = z.p2x, p2y = z.p2y, fx = z.scfaktorx, fy = z.scfaktory;
                HgPassanfang(z);
                z.p1x = p1x, z.p1y = p1y, z.p2x = p2x, z.p2y = p2y, z.scfaktorx = fx, z.scfaktory = fy;
                break;
            }
            case Hpglcode('I', 'W'): Fensterzeichnen(z, d); break;
            default: break;
        }
    }
    // A plot may end inside a polygon. OpenRgn must still be matched by CloseRgn, or the port
    // would go on collecting lines instead of drawing them.
    if (z.polygonmodus) CloseRgn(z.polygonregion);
    if (z.subpolygonmodus) CloseRgn(z.subpolygonregion);
    z.polygonmodus = z.subpolygonmodus = false;
    z.rasterdaten.clear();
}

}  // namespace pv::hpgl
