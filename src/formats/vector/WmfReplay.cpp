// The record replay of a Windows metafile: each record drawn through Core
// Graphics, with the points mapped from metafile units into the surface
// (y downwards, flipped into the context's y-up space with the surface's
// height). Shapes are filled with the brush and outlined with the pen as
// the metafile's drawing model has it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bridges/PrvCoreGraphics.h"
#include "foundation/Geometry.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Messages.h"
#include "formats/vector/Wmf.h"
#include "bridges/PrvText.h"
#include "platform/text/TextEncoding.h"
#include "metadata/Comments.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrunbehandelt = 474;  // "Unsupported metafile records: "
constexpr double kWmfpi = 3.141592653589793;

struct Wmfzeichner {
    pv::wmf::Wmfrec& rec;
    CGContextRef c;
    double H;
    double x0 = 0, y0 = 0;
    bool ignoriereschwarzweiss = false;
    // Set while a polygon record is drawn: the only shapes the black-and-
    // white setting concerns.
    bool polygonregel = false;

    // Through the file's current window and viewport into the units of
    // its first set-up, then onto the surface.
    double mx(double x) const { return std::round((pv::wmf::Wmfbezugx(rec, x) - x0) * rec.scale); }
    double my(double y) const {
        const double v = std::round((pv::wmf::Wmfbezugy(rec, y) - y0) * rec.scale);
        return rec.vertikalspiegeln ? rec.bildhoehe - v : v;
    }
    // Into Core Graphics' space.
    double cy(double y) const { return H - y; }

    void farbe(const RGBColor& f, bool fuellen) {
        const double r = f.red / 65535.0, g = f.green / 65535.0, b = f.blue / 65535.0;
        if (fuellen)
            CGContextSetRGBFillColor(c, r, g, b, 1);
        else
            CGContextSetRGBStrokeColor(c, r, g, b, 1);
    }
    bool fuellt() const { return rec.attr.pinselstil != 1; }
    bool umrandet() const {
        if (rec.attr.stiftstil == 5) return false;
        // "Ignore black and white" drops the pure black or white outline of
        // a polygon that has no fill (a frame around the drawing, as some
        // writers add); a filled polygon keeps its outline like every other
        // shape.
        if (ignoriereschwarzweiss && polygonregel && !fuellt()) {
            const RGBColor& f = rec.attr.stiftfarbe;
            const bool schwarz = f.red == 0 && f.green == 0 && f.blue == 0;
            const bool weiss = f.red == 0xFFFF && f.green == 0xFFFF && f.blue == 0xFFFF;
            if (schwarz || weiss) return false;
        }
        return true;
    }
    // Fills the current path with the brush and strokes it with the pen.
    // `baue` adds the path (called once per use, since drawing clears it).
    template <class Baue>
    void zeichnen(Baue baue, bool schliessbar, bool geradeodd) {
        if (schliessbar && fuellt()) {
            farbe(rec.attr.pinselfarbe, true);
            CGContextBeginPath(c);
            baue();
            CGContextDrawPath(c, geradeodd ? kCGPathEOFill : kCGPathFill);
        }
        if (umrandet()) {
            farbe(rec.attr.stiftfarbe, false);
            CGContextSetLineWidth(c, std::max<SInt32>(1, rec.attr.stiftbreite));
            CGContextBeginPath(c);
            baue();
            CGContextStrokePath(c);
        }
    }
};

// Points of an ellipse's arc from angle a to angle b (radians, counter-
// clockwise as seen), in the surface's coordinates.
void Wmfbogenpunkte(Wmfzeichner& z, double mx, double my, double rx, double ry, double a, double b, bool start) {
    const SInt32 schritte = std::clamp<SInt32>(SInt32(std::ceil((b - a) * std::max(rx, ry) / 2.0)), 8, 2048);
    for (SInt32 i = 0; i <= schritte; ++i) {
        const double t = a + (b - a) * i / schritte;
        const double px = mx + rx * std::cos(t), py = my - ry * std::sin(t);
        if (i == 0 && start)
            CGContextMoveToPoint(z.c, px, z.cy(py));
        else
            CGContextAddLineToPoint(z.c, px, z.cy(py));
    }
}

void Wmfunbehandelt(pv::wmf::Wmfrec& rec, SInt32 funktion) { pv::wmf::Wmfunbehandeltaufnehmen(rec, funktion); }

// A text record: at its point, or with TA_UPDATECP (alignment bit 1) at
// the current point, which then moves on by the text's width along its
// line (to its left end for right-aligned text).
void Wmftextzeichnen(Wmfzeichner& z, double x, double y, const std::string& text, const pv::wmf::Wmftextlauf& lauf) {
    pv::wmf::Wmfrec& rec = z.rec;
    const bool laufend = rec.attr.textausrichtung & 1;
    if (laufend) x = rec.attr.punktx, y = rec.attr.punkty;
    const double faktor = pv::wmf::Wmfbezugfaktorx(rec) * rec.scale;
    const double w = pv::wmf::Wmftextausgeben(rec, z.c, z.H, x, y, text, &lauf, faktor);
    if (!laufend) return;
    const double t = rec.attr.schriftwinkel / 10.0 / 180.0 * kWmfpi;
    const double schritt = (rec.attr.textausrichtung & 6) == 2 ? -w : (rec.attr.textausrichtung & 6) == 6 ? 0 : w;
    rec.attr.punktx = x + schritt * std::cos(t);
    rec.attr.punkty = y - schritt * std::sin(t);
}

}  // namespace

namespace pv::wmf {

double Wmftextausgeben(Wmfrec& rec, CGContextRef c, double H, double x, double y, const std::string& text,
                       const Wmftextlauf* lauf, double vorschubfaktor) {
    if (text.empty() && (!lauf || lauf->roh.empty())) return 0;
    Str255 name;
    GetFontName(rec.attr.schriftnummer, name);
    if (name.empty()) name = Str255("Geneva");
    const std::string fontname = name.str();
    const double groesse = std::max<SInt32>(1, rec.attr.schriftgroesse);
    const RGBColor& f = rec.attr.textfarbe;
    CGContextSetRGBFillColor(c, f.red / 65535.0, f.green / 65535.0, f.blue / 65535.0, 1);
    // The characters drawn (UTF-8, each with its advance in pixels when the
    // record spaces them): the Symbol font's signs, or the text as read.
    std::vector<std::pair<std::string, double>> zeichen;
    bool eigeneabstaende = false;
    if (lauf) {
        eigeneabstaende = !lauf->abstaende.empty() && lauf->abstaende.size() >= lauf->roh.size();
        double vorschub = 0;
        // A leading "%u" is not drawn (as Wmftextlesen drops it).
        const std::size_t anfang = !rec.attr.symbolschrift && lauf->roh.rfind("%u", 0) == 0 ? 2 : 0;
        for (std::size_t i = 0; i < lauf->roh.size(); ++i) {
            const char b = lauf->roh[i];
            const double abstand = eigeneabstaende ? lauf->abstaende[i] * vorschubfaktor : 0;
            if (i < anfang) {
                vorschub += abstand;
                continue;
            }
            std::string z;
            if (rec.attr.symbolschrift) {
                z = Wmfsymboltext(std::string_view(&b, 1));
            } else if (UInt8(b) >= 32) {
                std::string m(1, b);
                PrvWinAnsiToMacRoman(reinterpret_cast<UInt8*>(m.data()), 1);
                z = pv::text::MacRomanToUtf8(m);
            }
            // A byte that draws nothing gives its advance to the one before.
            if (z.empty()) {
                if (!zeichen.empty()) zeichen.back().second += abstand;
                else vorschub += abstand;
                continue;
            }
            zeichen.emplace_back(z, abstand + vorschub);
            vorschub = 0;
        }
        if (zeichen.empty()) return 0;
    }
    // The reference point by the alignment: left, right or centre; top,
    // bottom or baseline. A spaced text is as wide as its advances.
    double w = 0, a = 0, d = 0;
    const SInt16 ausrichtung = rec.attr.textausrichtung;
    Wmftextmasse(rec, text.empty() ? std::string(lauf ? lauf->roh.size() : 0, 'n') : text, w, a, d);
    if (eigeneabstaende) {
        w = 0;
        for (const auto& z : zeichen) w += z.second;
    }
    double dx = 0, dy = 0;
    if ((ausrichtung & 6) == 2) dx = -w;
    if ((ausrichtung & 6) == 6) dx = -w / 2;
    if ((ausrichtung & 24) == 0) dy = a;
    if ((ausrichtung & 24) == 8) dy = -d;
    CGContextSaveGState(c);
    CGContextSetShouldAntialias(c, true);
    CGContextTranslateCTM(c, x, H - y);
    if (rec.attr.schriftwinkel != 0) CGContextRotateCTM(c, rec.attr.schriftwinkel / 10.0 / 360.0 * 2 * kWmfpi);
    if (!lauf) {
        CGContextSelectFont(c, fontname.c_str(), groesse, kCGEncodingMacRoman);
        CGContextShowTextAtPoint(c, dx, -dy, text.data(), text.size());
    } else {
        CGContextSelectFont(c, fontname.c_str(), groesse, kCGEncodingFontSpecific);
        if (eigeneabstaende) {
            double bei = dx;
            for (const auto& z : zeichen) {
                CGContextShowTextAtPoint(c, bei, -dy, z.first.data(), z.first.size());
                bei += z.second;
            }
        } else {
            std::string alles;
            for (const auto& z : zeichen) alles += z.first;
            CGContextShowTextAtPoint(c, dx, -dy, alles.data(), alles.size());
        }
    }
    CGContextRestoreGState(c);
    return w;
}

void Wmfunbehandeltaufnehmen(Wmfrec& rec, SInt32 funktion) {
    if (std::find(rec.unbehandelt.begin(), rec.unbehandelt.end(), funktion) == rec.unbehandelt.end() &&
        SInt32(rec.unbehandelt.size()) < kMaxunbehandelt)
        rec.unbehandelt.push_back(funktion);
}

void Wmfschlusszeilen(Wmfrec& rec, Bildrec* ziel) {
    if (!ziel) return;
    if (!rec.unbehandelt.empty()) {
        Str255 titel;
        Stringholen(kStrunbehandelt, titel);
        std::string zeile = titel.str() + " ";
        for (std::size_t i = 0; i < rec.unbehandelt.size(); ++i) {
            char eintrag[32];
            std::snprintf(eintrag, sizeof eintrag, "%s$%X(%d)", i ? " + " : "", unsigned(rec.unbehandelt[i]),
                          int(rec.unbehandelt[i]));
            zeile += eintrag;
        }
        Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, ziel->Kommentarhdl, false);
    }
    if (!rec.fehlendeschriften.empty()) {
        std::string zeile = "Missing Fonts:";
        for (std::size_t i = 0; i < rec.fehlendeschriften.size(); ++i)
            zeile += (i ? " + " : "") + rec.fehlendeschriften[i];
        Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, ziel->Kommentarhdl, false);
    }
}

void Wmfabspielen(Wmfrec& rec, Bildrec* ziel, const UInt8* daten, SInt32 laenge, Prozentdialogrec* prozent,
                  CGContextRef context) {
    if (!context || !daten) return;
    Wmfzeichner z{rec, context, double(rec.bildhoehe)};
    z.x0 = rec.boxlinks > rec.boxrechts ? rec.rechts : rec.links;
    z.y0 = rec.boxoben > rec.boxunten ? rec.unten : rec.oben;
    z.ignoriereschwarzweiss = pv::prefs::Settings().Openwmfignorebw != 0;
    rec.attr = Wmfattribute{};
    rec.bezuggesetzt = false;
    rec.gesichert.clear();
    rec.unbehandelt.clear();
    rec.objekte.assign(std::size_t(std::max(0, std::min(rec.objektanzahl, kMaxobjekte))), std::nullopt);
    // On pixels a coordinate names a pixel (a one-pixel line at x covers
    // column x) and shapes have crisp edges, as metafiles are drawn on
    // screens; texts stay smooth. A PDF page keeps the plain geometry.
    rec.pixelversatz = CGBitmapContextGetWidth(context) > 0;
    if (rec.pixelversatz) {
        CGContextSetShouldAntialias(context, false);
        CGContextTranslateCTM(context, 0.5, -0.5);
    }

    SInt32 gezeigt = 0;
    SInt64 pos = rec.recordstart;
    while (pos < laenge) {
        SInt32 groesse = 0;
        SInt16 funktion = 0;
        Leser l;
        if (!Wmfrecordlesen(daten, laenge, pos, groesse, funktion, l)) break;
        bool fertig = false;
        if (Wmfabbildungsrecord(rec, l, funktion)) {
            // the window, viewport or map mode for the records after it
        } else if (!Wmfobjektrecord(rec, l, funktion, true)) switch (UInt16(funktion)) {
        case 0x0000:
            fertig = true;
            break;
        case 0x001E:
            // SAVEDC: the attributes on a stack of at most 100 levels; one
            // more level is not kept.
            if (SInt32(rec.gesichert.size()) < kMaxgesichert) rec.gesichert.push_back(rec.attr);
            break;
        case 0x0127: {
            // RESTOREDC: a negative level counts back from the latest.
            const SInt32 ebene = l.s16();
            SInt32 ziel_ebene = ebene < 0 ? SInt32(rec.gesichert.size()) + ebene : ebene - 1;
            if (ziel_ebene >= 0 && ziel_ebene < SInt32(rec.gesichert.size())) {
                const double px = rec.attr.punktx, py = rec.attr.punkty;
                rec.attr = rec.gesichert[std::size_t(ziel_ebene)];
                rec.attr.punktx = px;
                rec.attr.punkty = py;
                rec.gesichert.resize(std::size_t(ziel_ebene));
            }
            break;
        }
        case 0x0102: rec.attr.hintergrundmodus = l.s16(); break;
        case 0x0104: rec.attr.rasteroperation = l.s16(); break;
        case 0x0106: rec.attr.fuellmodus = l.s16(); break;
        case 0x012E: rec.attr.textausrichtung = l.s16(); break;
        case 0x0103:
        case 0x020B:
        case 0x020C:
        case 0x020D:
        case 0x020E:
        case 0x0220:
        case 0x0415:
        case 0x0416:
        case 0x0626:
            break;
        case 0x0201: Wmffarbe(l, rec.attr.hintergrundfarbe); break;
        case 0x0209: Wmffarbe(l, rec.attr.textfarbe); break;
        case 0x0213: {
            const SInt32 y = l.s16(), x = l.s16();
            if (l.aus) break;
            const double nx = z.mx(x), ny = z.my(y);
            if (z.umrandet()) {
                z.farbe(rec.attr.stiftfarbe, false);
                CGContextSetLineWidth(context, std::max<SInt32>(1, rec.attr.stiftbreite));
                PrvCGStrokeLine(context, rec.attr.punktx, rec.attr.punkty, nx, ny, z.H);
            }
            rec.attr.punktx = nx;
            rec.attr.punkty = ny;
            break;
        }
        case 0x0214: {
            const SInt32 y = l.s16(), x = l.s16();
            if (l.aus) break;
            rec.attr.punktx = z.mx(x);
            rec.attr.punkty = z.my(y);
            break;
        }
        case 0x0324:
        case 0x0325: {
            const SInt32 n = l.s16();
            std::vector<CGPoint> punkte;
            for (SInt32 k = 0; k < n && l.hat(4); ++k) {
                const SInt32 x = l.s16(), y = l.s16();
                punkte.push_back(CGPoint{z.mx(x), z.my(y)});
            }
            if (punkte.empty()) break;
            const bool polygon = funktion == 0x0324;
            z.polygonregel = polygon;
            z.zeichnen(
                [&] {
                    CGContextMoveToPoint(context, punkte[0].x, z.cy(punkte[0].y));
                    for (std::size_t k = 1; k < punkte.size(); ++k)
                        CGContextAddLineToPoint(context, punkte[k].x, z.cy(punkte[k].y));
                    if (polygon) CGContextClosePath(context);
                },
                polygon, rec.attr.fuellmodus != 2);
            z.polygonregel = false;
            if (!polygon) {
                rec.attr.punktx = punkte.back().x;
                rec.attr.punkty = punkte.back().y;
            }
            break;
        }
        case 0x0538: {
            const SInt32 polygone = l.s16();
            std::vector<SInt32> anzahlen;
            for (SInt32 k = 0; k < polygone && l.hat(2); ++k) anzahlen.push_back(UInt16(l.s16()));
            std::vector<std::vector<CGPoint>> teile;
            for (SInt32 n : anzahlen) {
                std::vector<CGPoint> punkte;
                for (SInt32 k = 0; k < n && l.hat(4); ++k) {
                    const SInt32 x = l.s16(), y = l.s16();
                    punkte.push_back(CGPoint{z.mx(x), z.my(y)});
                }
                if (!punkte.empty()) teile.push_back(std::move(punkte));
            }
            if (teile.empty()) break;
            z.polygonregel = true;
            z.zeichnen(
                [&] {
                    for (const auto& punkte : teile) {
                        CGContextMoveToPoint(context, punkte[0].x, z.cy(punkte[0].y));
                        for (std::size_t k = 1; k < punkte.size(); ++k)
                            CGContextAddLineToPoint(context, punkte[k].x, z.cy(punkte[k].y));
                        CGContextClosePath(context);
                    }
                },
                true, rec.attr.fuellmodus != 2);
            z.polygonregel = false;
            break;
        }
        case 0x0418:
        case 0x041B:
        case 0x061C: {
            double eh = 0, ew = 0;
            if (funktion == 0x061C) {
                eh = std::fabs(std::round(l.s16() * rec.scale));
                ew = std::fabs(std::round(l.s16() * rec.scale));
            }
            const SInt32 unten = l.s16(), rechts = l.s16(), oben = l.s16(), links = l.s16();
            if (l.aus) break;
            double x1 = z.mx(links), x2 = z.mx(rechts), y1 = z.my(oben), y2 = z.my(unten);
            if (x1 > x2) std::swap(x1, x2);
            if (y1 > y2) std::swap(y1, y2);
            if (funktion == 0x041B) {
                z.zeichnen([&] {
                    CGContextMoveToPoint(context, x1, z.cy(y1));
                    CGContextAddLineToPoint(context, x2, z.cy(y1));
                    CGContextAddLineToPoint(context, x2, z.cy(y2));
                    CGContextAddLineToPoint(context, x1, z.cy(y2));
                    CGContextClosePath(context);
                }, true, false);
            } else if (funktion == 0x0418) {
                const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
                z.zeichnen([&] {
                    Wmfbogenpunkte(z, mx, my, (x2 - x1) / 2, (y2 - y1) / 2, 0, 2 * kWmfpi, true);
                    CGContextClosePath(context);
                }, true, false);
            } else {
                // Rounded corners: quarter ellipses of the corner size.
                const double rx = std::min(ew / 2, (x2 - x1) / 2), ry = std::min(eh / 2, (y2 - y1) / 2);
                z.zeichnen([&] {
                    Wmfbogenpunkte(z, x2 - rx, y1 + ry, rx, ry, 0, kWmfpi / 2, true);
                    Wmfbogenpunkte(z, x1 + rx, y1 + ry, rx, ry, kWmfpi / 2, kWmfpi, false);
                    Wmfbogenpunkte(z, x1 + rx, y2 - ry, rx, ry, kWmfpi, 1.5 * kWmfpi, false);
                    Wmfbogenpunkte(z, x2 - rx, y2 - ry, rx, ry, 1.5 * kWmfpi, 2 * kWmfpi, false);
                    CGContextClosePath(context);
                }, true, false);
            }
            break;
        }
        case 0x0817:
        case 0x081A:
        case 0x0830: {
            // ARC, PIE and CHORD: the part of the ellipse from the start
            // radial to the end radial, counter-clockwise.
            const SInt32 ye = l.s16(), xe = l.s16(), ys = l.s16(), xs = l.s16();
            const SInt32 unten = l.s16(), rechts = l.s16(), oben = l.s16(), links = l.s16();
            if (l.aus) break;
            double x1 = z.mx(links), x2 = z.mx(rechts), y1 = z.my(oben), y2 = z.my(unten);
            if (x1 > x2) std::swap(x1, x2);
            if (y1 > y2) std::swap(y1, y2);
            const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
            if (rx <= 0 || ry <= 0) break;
            auto winkel = [&](SInt32 px, SInt32 py) {
                return std::atan2(-(z.my(py) - my) / ry, (z.mx(px) - mx) / rx);
            };
            double a = winkel(xs, ys), b = winkel(xe, ye);
            while (b <= a) b += 2 * kWmfpi;
            const bool bogen = funktion == 0x0817, torte = funktion == 0x081A;
            z.zeichnen([&] {
                if (torte) CGContextMoveToPoint(context, mx, z.cy(my));
                Wmfbogenpunkte(z, mx, my, rx, ry, a, b, !torte);
                if (!bogen) CGContextClosePath(context);
            }, !bogen, false);
            break;
        }
        case 0x0521:
        case 0x062F:
        case 0x0A32: {
            std::string text;
            SInt32 x = 0, y = 0;
            Wmftextlauf lauf;
            if (Wmftextrecordlesen(l, funktion, text, x, y, &lauf)) Wmftextzeichnen(z, z.mx(x), z.my(y), text, lauf);
            break;
        }
        case 0x0940:
        case 0x0B41:
        case 0x0D33:
        case 0x0F43: {
            Wmfbitmaprecord b;
            if (!Wmfbitmaprecordlesen(l, funktion, groesse, b) || b.ohnebitmap) break;  // a pattern fill
            double breite = std::round(b.breite * Wmfbezugfaktorx(rec) * rec.scale);
            double hoehe = std::round(b.hoehe * Wmfbezugfaktory(rec) * rec.scale);
            if (rec.bitmaprecords == 1 && funktion != 0x0940 && funktion != 0x0D33) {
                breite = std::round(std::abs(b.quellbreite) * rec.scale);
                hoehe = std::round(std::abs(b.quellhoehe) * rec.scale);
            }
            double px = z.mx(b.x), py = z.my(b.y);
            if (rec.vertikalspiegeln) py -= std::fabs(hoehe);
            Wmfdibzeichnen(rec, l, b.verwendung, px, py, breite, hoehe, context);
            break;
        }
        default:
            Wmfunbehandelt(rec, UInt16(funktion));
            break;
        }
        if (fertig) break;
        pos += 2 * SInt64(groesse);
        if (prozent && laenge > 0) {
            const SInt32 stand = SInt32(std::min<SInt64>(pos, laenge) * 100 / laenge);
            if (stand > gezeigt) {
                gezeigt = stand;
                ProzentZahlSetzen(prozent, stand);
            }
        }
    }

    Wmfschlusszeilen(rec, ziel);
}

}  // namespace pv::wmf
