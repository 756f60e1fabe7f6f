// Enhanced metafiles: the header record sizes the picture from its frame
// (hundredths of a millimetre) and the reference device (pixels and
// millimetres); the records are replayed with their published layouts
// through the same Core Graphics drawing, objects, texts and bitmaps as
// the Windows metafiles. Logical points go through the world transform
// (SETWORLDTRANSFORM, MODIFYWORLDTRANSFORM; kept by SAVEDC) before the map
// mode; shapes drawn between BEGINPATH and ENDPATH become the path's
// figures, which FILLPATH, STROKEPATH and STROKEANDFILLPATH draw. Every
// record is checked before it is read: a size
// of at least 8 bytes, a multiple of 4, inside the file; counts against the
// record's size. Records this replay does not draw are passed over by their
// size and listed in the image comment.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvText.h"
#include "formats/vector/VectorReaders.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/vector/Wmf.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

using pv::wmf::Leser;
using pv::wmf::Wmfattribute;
using pv::wmf::Wmfobjekt;
using pv::wmf::Wmfrec;

constexpr SInt16 kEmfstrlesen = 346;     // progress title
constexpr SInt16 kEmfstrformat = 347;    // format name
constexpr SInt16 kEmfzuklein = 61;       // width or height below one pixel
constexpr UInt32 kEmfende = 14;          // EMR_EOF, the last record
constexpr SInt32 kEmfkopfmindest = 88;   // the header record without its extensions
constexpr SInt32 kEmfmaxhandles = 65536;
constexpr SInt32 kEmfmaxpunkte = 1 << 20;
constexpr double kEmfpi = 3.141592653589793;
// Positions far outside any surface are held at this distance, which keeps
// the shapes' visible parts.
constexpr double kEmfgrenze = 1.0e6;
// Flattened curves keep at most this many points.
constexpr std::size_t kEmfmaxkurvenpunkte = 1 << 22;

// Logical to device: the map mode with the window and viewport.
struct Emfabbildung {
    SInt32 modus = 1;
    double wox = 0, woy = 0, wex = 1, wey = 1;
    double vox = 0, voy = 0, vex = 1, vey = 1;
};

// World space to page space: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct Emfwelt {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // Neither rotated nor sheared: boxes stay boxes.
    bool gerade() const { return m12 == 0 && m21 == 0; }
    CGPoint an(double x, double y) const { return CGPoint{x * m11 + y * m21 + dx, x * m12 + y * m22 + dy}; }
    // How much lengths grow (pen widths, font heights).
    double mass() const { return std::sqrt(std::fabs(m11 * m22 - m12 * m21)); }
    // This transform applied first, then `b`.
    Emfwelt dann(const Emfwelt& b) const {
        return Emfwelt{m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22,
                       m21 * b.m11 + m22 * b.m21, m21 * b.m12 + m22 * b.m22,
                       dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy};
    }
    bool brauchbar() const {
        for (double v : {m11, m12, m21, m22, dx, dy})
            if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
        return true;
    }
};

struct Emfstand {
    Wmfattribute attr;
    Emfabbildung abb;
    Emfwelt welt;
};

struct Emfzeichner {
    Wmfrec& rec;
    CGContextRef c;
    double H;
    double pxmmx = 1, pxmmy = 1;  // reference device pixels per millimetre
    double fl = 0, ft = 0;        // the frame's top left in device pixels
    Emfabbildung abb;
    Emfwelt welt;
    std::vector<std::optional<Wmfobjekt>> objekte;
    std::vector<Emfstand> gesichert;
    // The path between BEGINPATH and ENDPATH: its figures (device pixels)
    // and whether each is closed; the last one takes further lines while
    // `figuroffen`.
    bool impfad = false, figuroffen = false;
    std::vector<std::vector<CGPoint>> pfadfiguren;
    std::vector<bool> pfadzu;

    void faktoren(double& sx, double& sy) const {
        double e = 0;
        switch (abb.modus) {
        case 2: e = 0.1; break;            // 0.1 mm, y upwards
        case 3: e = 0.01; break;           // 0.01 mm
        case 4: e = 0.254; break;          // 0.01 inch
        case 5: e = 0.0254; break;         // 0.001 inch
        case 6: e = 25.4 / 1440; break;    // twips
        case 7:
        case 8:
            sx = abb.wex != 0 ? abb.vex / abb.wex : 1;
            sy = abb.wey != 0 ? abb.vey / abb.wey : 1;
            if (abb.modus == 7) {
                const double m = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            return;
        default:
            sx = sy = 1;
            return;
        }
        sx = e * pxmmx;
        sy = -e * pxmmy;
    }
    // Page space to the picture's pixels: the map mode with the window and
    // viewport.
    double seitex(double x) const {
        double sx = 1, sy = 1;
        faktoren(sx, sy);
        const double v = ((x - abb.wox) * sx + abb.vox - fl) * rec.scale;
        return std::isfinite(v) ? std::clamp(std::round(v), -kEmfgrenze, kEmfgrenze) : 0;
    }
    double seitey(double y) const {
        double sx = 1, sy = 1;
        faktoren(sx, sy);
        const double v = ((y - abb.woy) * sy + abb.voy - ft) * rec.scale;
        return std::isfinite(v) ? std::clamp(std::round(v), -kEmfgrenze, kEmfgrenze) : 0;
    }
    // A logical point in pixels: the world transform, then the page's.
    CGPoint pt(double x, double y) const {
        const CGPoint w = welt.an(x, y);
        return CGPoint{seitex(w.x), seitey(w.y)};
    }
    // A length along x (pen widths) or y (font heights) in pixels.
    double laengex(double l) const {
        double sx = 1, sy = 1;
        faktoren(sx, sy);
        return std::fabs(l * sx * rec.scale * (welt.gerade() ? welt.m11 : welt.mass()));
    }
    double laengey(double l) const {
        double sx = 1, sy = 1;
        faktoren(sx, sy);
        return std::fabs(l * sy * rec.scale * (welt.gerade() ? welt.m22 : welt.mass()));
    }
    double cy(double y) const { return H - y; }

    void farbe(const RGBColor& f, bool fuellen) {
        const double r = f.red / 65535.0, g = f.green / 65535.0, b = f.blue / 65535.0;
        if (fuellen)
            CGContextSetRGBFillColor(c, r, g, b, 1);
        else
            CGContextSetRGBStrokeColor(c, r, g, b, 1);
    }
    void pfad(const std::vector<std::vector<CGPoint>>& teile, bool schliessen) {
        CGContextBeginPath(c);
        for (const auto& t : teile) {
            if (t.empty()) continue;
            CGContextMoveToPoint(c, t[0].x, cy(t[0].y));
            for (std::size_t k = 1; k < t.size(); ++k) CGContextAddLineToPoint(c, t[k].x, cy(t[k].y));
            if (schliessen) CGContextClosePath(c);
        }
    }
    // Fills closed shapes with the brush, then outlines them with the pen;
    // inside a path bracket the shapes become figures of the path instead.
    void zeichnen(const std::vector<std::vector<CGPoint>>& teile, bool geschlossen) {
        if (teile.empty()) return;
        if (impfad) {
            for (const auto& t : teile) {
                if (t.empty() || pfadfiguren.size() >= std::size_t(kEmfmaxpunkte)) continue;
                pfadfiguren.push_back(t);
                pfadzu.push_back(geschlossen);
            }
            figuroffen = false;
            return;
        }
        if (geschlossen && rec.attr.pinselstil != 1) {
            farbe(rec.attr.pinselfarbe, true);
            pfad(teile, true);
            CGContextDrawPath(c, rec.attr.fuellmodus != 2 ? kCGPathEOFill : kCGPathFill);
        }
        if (rec.attr.stiftstil != 5) {
            farbe(rec.attr.stiftfarbe, false);
            CGContextSetLineWidth(c, std::max<SInt32>(1, rec.attr.stiftbreite));
            pfad(teile, geschlossen);
            CGContextStrokePath(c);
        }
    }
    // Lines of the path from the current point `von` (LINETO, POLYLINETO,
    // POLYBEZIERTO): they go on the open figure, or begin one at `von`.
    void pfadweiter(CGPoint von, const std::vector<CGPoint>& punkte) {
        if (!figuroffen || pfadfiguren.empty()) {
            if (pfadfiguren.size() >= std::size_t(kEmfmaxpunkte)) return;
            pfadfiguren.push_back({von});
            pfadzu.push_back(false);
            figuroffen = true;
        }
        auto& f = pfadfiguren.back();
        if (f.size() + punkte.size() > kEmfmaxkurvenpunkte) return;
        f.insert(f.end(), punkte.begin(), punkte.end());
    }
    void pfadleeren() {
        pfadfiguren.clear();
        pfadzu.clear();
        figuroffen = false;
    }
    // FILLPATH, STROKEPATH, STROKEANDFILLPATH: every figure is filled as
    // closed with the brush and the fill mode; the outline closes the
    // figures that were closed. The path is used up.
    void pfadzeichnen(bool fuellen, bool umranden) {
        if (fuellen && rec.attr.pinselstil != 1 && !pfadfiguren.empty()) {
            farbe(rec.attr.pinselfarbe, true);
            pfad(pfadfiguren, true);
            CGContextDrawPath(c, rec.attr.fuellmodus != 2 ? kCGPathEOFill : kCGPathFill);
        }
        if (umranden && rec.attr.stiftstil != 5 && !pfadfiguren.empty()) {
            farbe(rec.attr.stiftfarbe, false);
            CGContextSetLineWidth(c, std::max<SInt32>(1, rec.attr.stiftbreite));
            CGContextBeginPath(c);
            for (std::size_t i = 0; i < pfadfiguren.size(); ++i) {
                const auto& t = pfadfiguren[i];
                CGContextMoveToPoint(c, t[0].x, cy(t[0].y));
                for (std::size_t k = 1; k < t.size(); ++k) CGContextAddLineToPoint(c, t[k].x, cy(t[k].y));
                if (pfadzu[i]) CGContextClosePath(c);
            }
            CGContextStrokePath(c);
        }
        pfadleeren();
    }
};

// A 32-bit float of the file.
double Emffloat(Leser& l) {
    const UInt32 bits = UInt32(l.s32());
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return double(f);
}

// Points of an ellipse's arc from angle a to b (radians, counter-clockwise
// as seen), appended to `punkte`.
void Emfbogen(std::vector<CGPoint>& punkte, double mx, double my, double rx, double ry, double a, double b) {
    const SInt32 schritte = SInt32(std::clamp(std::ceil((b - a) * std::max(rx, ry) / 2.0), 8.0, 2048.0));
    for (SInt32 i = 0; i <= schritte; ++i) {
        const double t = a + (b - a) * i / schritte;
        punkte.push_back(CGPoint{mx + rx * std::cos(t), my - ry * std::sin(t)});
    }
}

// Cubic Bézier segments from p0 over each three points, flattened.
void Emfbezier(std::vector<CGPoint>& aus, const std::vector<CGPoint>& p) {
    const std::size_t segmente = std::max<std::size_t>(1, p.size() / 3);
    const int schritte = int(std::clamp<std::size_t>(kEmfmaxkurvenpunkte / segmente, 1, 16));
    for (std::size_t i = 1; i + 2 < p.size(); i += 3) {
        const CGPoint a = p[i - 1], b = p[i], c = p[i + 1], d = p[i + 2];
        for (int k = 1; k <= schritte; ++k) {
            const double t = double(k) / schritte, u = 1 - t;
            aus.push_back(CGPoint{u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                                  u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
        }
    }
}

// A colour reference from a 32-bit value.
bool Emffarbe(UInt32 v, RGBColor& f) {
    const UInt8 hoch = UInt8(v >> 24);
    if (hoch != 0 && hoch != 2) return false;
    Rgb8bitsetzen(f, UInt8(v), UInt8(v >> 8), UInt8(v >> 16));
    return true;
}

// The stock objects (index with the high bit set).
std::optional<Wmfobjekt> Emfstandardobjekt(UInt32 n) {
    Wmfobjekt o;
    auto grau = [](UInt8 g) {
        RGBColor f;
        Rgb8bitsetzen(f, g, g, g);
        return f;
    };
    switch (n) {
    case 0: case 1: case 2: case 3: case 4: {
        static const UInt8 stufen[] = {255, 192, 128, 64, 0};
        o.art = pv::wmf::kPinsel;
        o.farbe = grau(stufen[n]);
        return o;
    }
    case 5:
        o.art = pv::wmf::kPinsel;
        o.stil = 1;
        return o;
    case 6: case 7: case 8:
        o.art = pv::wmf::kStift;
        o.farbe = grau(n == 6 ? 255 : 0);
        o.stil = n == 8 ? 5 : 0;
        o.breite = 1;
        return o;
    default:
        return std::nullopt;  // fonts, palettes and the DC objects keep what is selected
    }
}

// A text of UTF-16 units (or bytes) into Mac Roman: the units of the
// Windows character set as they are, others as '?'.
std::string Emftext(Leser l, SInt64 anzahl, bool breit) {
    std::string s;
    for (SInt64 i = 0; i < anzahl && !l.aus && s.size() < 255; ++i) {
        const UInt32 z = breit ? UInt16(l.s16()) : l.u8();
        if (l.aus) break;
        if (z < 32) continue;
        s += z < 256 ? char(z) : '?';
    }
    if (!s.empty()) PrvWinAnsiToMacRoman(reinterpret_cast<UInt8*>(s.data()), SInt32(s.size()));
    return s;
}

class Emfabspieler {
public:
    Emfabspieler(Emfzeichner& z, const UInt8* d) : z_(z), d_(d) {}

    // One record at `pos` of `groesse` bytes (checked by the caller).
    // False at the end record.
    bool record(UInt32 typ, SInt64 pos, SInt64 groesse) {
        Leser l{d_, pos + 8, pos + groesse};
        rpos_ = pos;
        rgroesse_ = groesse;
        Wmfrec& rec = z_.rec;
        switch (typ) {
        case 14: return false;
        case 2: case 3: case 4: case 5: case 6: punkte(l, typ, false); break;
        case 85: case 86: case 87: case 88: case 89: punkte(l, typ - 83, true); break;
        case 7: case 8: polypunkte(l, typ == 8, false); break;
        case 90: case 91: polypunkte(l, typ == 91, true); break;
        case 9: z_.abb.wex = l.s32(); z_.abb.wey = l.s32(); break;
        case 10: z_.abb.wox = l.s32(); z_.abb.woy = l.s32(); break;
        case 11: z_.abb.vex = l.s32(); z_.abb.vey = l.s32(); break;
        case 12: z_.abb.vox = l.s32(); z_.abb.voy = l.s32(); break;
        case 17: z_.abb.modus = l.s32(); break;
        case 18: rec.attr.hintergrundmodus = SInt16(l.s32()); break;
        case 19: rec.attr.fuellmodus = SInt16(l.s32()); break;
        case 20: rec.attr.rasteroperation = SInt16(l.s32()); break;
        case 22: rec.attr.textausrichtung = SInt16(l.s32()); break;
        case 24: { const UInt32 v = UInt32(l.s32()); if (!l.aus) Emffarbe(v, rec.attr.textfarbe); break; }
        case 25: { const UInt32 v = UInt32(l.s32()); if (!l.aus) Emffarbe(v, rec.attr.hintergrundfarbe); break; }
        case 27: {
            const SInt32 x = l.s32(), y = l.s32();
            if (l.aus) break;
            punkt_ = z_.pt(x, y);
            // In a path a move begins a new figure.
            if (z_.impfad) z_.figuroffen = false;
            break;
        }
        case 54: {
            const SInt32 x = l.s32(), y = l.s32();
            if (l.aus) break;
            const CGPoint p = z_.pt(x, y);
            if (z_.impfad) z_.pfadweiter(punkt_, {p});
            else z_.zeichnen({{punkt_, p}}, false);
            punkt_ = p;
            break;
        }
        case 35: {  // SETWORLDTRANSFORM
            Emfwelt w;
            w.m11 = Emffloat(l), w.m12 = Emffloat(l), w.m21 = Emffloat(l), w.m22 = Emffloat(l);
            w.dx = Emffloat(l), w.dy = Emffloat(l);
            if (!l.aus && w.brauchbar()) z_.welt = w;
            break;
        }
        case 36: {  // MODIFYWORLDTRANSFORM: identity, left or right multiply, set
            Emfwelt w;
            w.m11 = Emffloat(l), w.m12 = Emffloat(l), w.m21 = Emffloat(l), w.m22 = Emffloat(l);
            w.dx = Emffloat(l), w.dy = Emffloat(l);
            const SInt32 modus = l.s32();
            if (l.aus) break;
            Emfwelt neu = z_.welt;
            if (modus == 1) neu = Emfwelt{};
            else if (modus == 2) neu = w.dann(z_.welt);
            else if (modus == 3) neu = z_.welt.dann(w);
            else if (modus == 4) neu = w;
            if (neu.brauchbar()) z_.welt = neu;
            break;
        }
        case 59: z_.pfadleeren(); z_.impfad = true; break;           // BEGINPATH
        case 60: z_.impfad = false; z_.figuroffen = false; break;    // ENDPATH
        case 61:                                                      // CLOSEFIGURE
            if (z_.impfad && z_.figuroffen && !z_.pfadzu.empty()) {
                z_.pfadzu.back() = true;
                z_.figuroffen = false;
                if (!z_.pfadfiguren.back().empty()) punkt_ = z_.pfadfiguren.back().front();
            }
            break;
        case 62: z_.impfad = false; z_.pfadzeichnen(true, false); break;  // FILLPATH
        case 63: z_.impfad = false; z_.pfadzeichnen(true, true); break;   // STROKEANDFILLPATH
        case 64: z_.impfad = false; z_.pfadzeichnen(false, true); break;  // STROKEPATH
        // ABORTPATH, and SELECTCLIPPATH (clipping is not drawn here): the
        // path goes.
        case 67: case 68: z_.impfad = false; z_.pfadleeren(); break;
        case 65: case 66: break;  // FLATTENPATH, WIDENPATH: the figures are already lines
        case 33:
            if (SInt32(z_.gesichert.size()) < pv::wmf::kMaxgesichert)
                z_.gesichert.push_back({rec.attr, z_.abb, z_.welt});
            break;
        case 34: {
            // A negative level counts back from the latest.
            const SInt32 ebene = l.s32();
            const SInt32 ziel = ebene < 0 ? SInt32(z_.gesichert.size()) + ebene : ebene - 1;
            if (!l.aus && ziel >= 0 && ziel < SInt32(z_.gesichert.size())) {
                rec.attr = z_.gesichert[std::size_t(ziel)].attr;
                z_.abb = z_.gesichert[std::size_t(ziel)].abb;
                z_.welt = z_.gesichert[std::size_t(ziel)].welt;
                z_.gesichert.resize(std::size_t(ziel));
            }
            break;
        }
        case 37: {
            const UInt32 i = UInt32(l.s32());
            if (l.aus) break;
            if (i & 0x80000000u) {
                if (auto o = Emfstandardobjekt(i & 0x7FFFFFFFu)) pv::wmf::Wmfobjektwaehlen(rec, &*o);
            } else if (auto* o = slot(i); o && o->has_value()) {
                pv::wmf::Wmfobjektwaehlen(rec, &**o);
            }
            break;
        }
        case 40: if (auto* o = slot(UInt32(l.s32()))) o->reset(); break;
        case 38: stift(l, false); break;
        case 95: stift(l, true); break;
        case 39: pinsel(l); break;
        case 82: schrift(l); break;
        case 42: case 43: case 44: rechteck(l, typ); break;
        case 45: case 46: case 47: bogen(l, typ); break;
        case 83: case 84: text(l, typ == 84); break;
        case 76: case 77: case 80: case 81: bitmap(l, typ); break;
        // No visible effect in this drawing model.
        case 13: case 21: case 58: case 70: case 98: case 115: break;
        default: pv::wmf::Wmfunbehandeltaufnehmen(rec, SInt32(typ)); break;
        }
        return true;
    }

private:
    Emfzeichner& z_;
    const UInt8* d_;
    SInt64 rpos_ = 0, rgroesse_ = 0;
    CGPoint punkt_{0, 0};

    std::optional<Wmfobjekt>* slot(UInt32 i) {
        return i < z_.objekte.size() ? &z_.objekte[i] : nullptr;
    }
    // A file may create more objects than its header counts: the table
    // grows up to the largest number of handles.
    void ablegen(UInt32 i, const Wmfobjekt& o) {
        if (i >= z_.objekte.size() && i < UInt32(kEmfmaxhandles)) z_.objekte.resize(std::size_t(i) + 1);
        if (auto* s = slot(i)) *s = o;
    }
    // The points of a record: the bounds, a count, then the points of 32 or
    // 16 bits; nothing is read when the count does not fit the record.
    bool punkteLesen(Leser& l, bool kurz, SInt64 anzahl, std::vector<CGPoint>& p) {
        const SInt64 breite = kurz ? 4 : 8;
        if (anzahl < 0 || anzahl > kEmfmaxpunkte || !l.hat(anzahl * breite)) return false;
        p.reserve(std::size_t(anzahl));
        for (SInt64 k = 0; k < anzahl; ++k) {
            const SInt32 x = kurz ? l.s16() : l.s32(), y = kurz ? l.s16() : l.s32();
            p.push_back(z_.pt(x, y));
        }
        return true;
    }
    // POLYBEZIER (2), POLYGON (3), POLYLINE (4), POLYBEZIERTO (5),
    // POLYLINETO (6).
    void punkte(Leser& l, UInt32 art, bool kurz) {
        l.skip(16);
        const SInt64 anzahl = UInt32(l.s32());
        std::vector<CGPoint> p;
        if (l.aus || !punkteLesen(l, kurz, anzahl, p) || p.empty()) return;
        const bool nach = art == 5 || art == 6;
        if (nach) p.insert(p.begin(), punkt_);
        std::vector<CGPoint> linie;
        if (art == 2 || art == 5) {
            linie.push_back(p[0]);
            Emfbezier(linie, p);
        } else {
            linie = p;
        }
        if (nach && z_.impfad) {
            z_.pfadweiter(linie.front(), std::vector<CGPoint>(linie.begin() + 1, linie.end()));
            punkt_ = linie.back();
            return;
        }
        if (nach) punkt_ = linie.back();
        z_.zeichnen({linie}, art == 3);
    }
    // POLYPOLYLINE and POLYPOLYGON: the bounds, the number of parts, the
    // number of points, each part's count, then the points.
    void polypunkte(Leser& l, bool polygon, bool kurz) {
        l.skip(16);
        const SInt64 teile = UInt32(l.s32()), gesamt = UInt32(l.s32());
        if (l.aus || teile > kEmfmaxpunkte || !l.hat(teile * 4)) return;
        std::vector<SInt64> anzahlen;
        SInt64 summe = 0;
        for (SInt64 i = 0; i < teile; ++i) {
            anzahlen.push_back(UInt32(l.s32()));
            summe += anzahlen.back();
        }
        if (summe != gesamt) return;
        std::vector<std::vector<CGPoint>> formen;
        for (SInt64 n : anzahlen) {
            std::vector<CGPoint> p;
            if (!punkteLesen(l, kurz, n, p)) return;
            if (!p.empty()) formen.push_back(std::move(p));
        }
        z_.zeichnen(formen, polygon);
    }
    // A world transform that turns or shears: the box shapes are made in
    // logical units and each of their points mapped (`abbilden`).
    bool logisch() const { return !z_.welt.gerade(); }
    void abbilden(std::vector<CGPoint>& p) const {
        if (!logisch()) return;
        for (CGPoint& q : p) q = z_.pt(q.x, q.y);
    }
    // The box of a shape record, mapped (unless logisch()) and put in order.
    bool box(Leser& l, double& x1, double& y1, double& x2, double& y2) {
        const SInt32 a = l.s32(), b = l.s32(), c = l.s32(), d = l.s32();
        if (l.aus) return false;
        if (logisch()) {
            x1 = a, y1 = b, x2 = c, y2 = d;
        } else {
            const CGPoint p1 = z_.pt(a, b), p2 = z_.pt(c, d);
            x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
        }
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        return true;
    }
    // ELLIPSE (42), RECTANGLE (43), ROUNDRECT (44).
    void rechteck(Leser& l, UInt32 art) {
        double x1, y1, x2, y2;
        if (!box(l, x1, y1, x2, y2)) return;
        std::vector<CGPoint> p;
        if (art == 43) {
            p = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        } else if (art == 42) {
            Emfbogen(p, (x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2, (y2 - y1) / 2, 0, 2 * kEmfpi);
        } else {
            const SInt32 ecx = l.s32(), ecy = l.s32();
            if (l.aus) return;
            const double rx = std::min((logisch() ? std::fabs(double(ecx)) : z_.laengex(ecx)) / 2, (x2 - x1) / 2);
            const double ry = std::min((logisch() ? std::fabs(double(ecy)) : z_.laengey(ecy)) / 2, (y2 - y1) / 2);
            Emfbogen(p, x2 - rx, y1 + ry, rx, ry, 0, kEmfpi / 2);
            Emfbogen(p, x1 + rx, y1 + ry, rx, ry, kEmfpi / 2, kEmfpi);
            Emfbogen(p, x1 + rx, y2 - ry, rx, ry, kEmfpi, 1.5 * kEmfpi);
            Emfbogen(p, x2 - rx, y2 - ry, rx, ry, 1.5 * kEmfpi, 2 * kEmfpi);
        }
        abbilden(p);
        z_.zeichnen({p}, true);
    }
    // ARC (45), CHORD (46), PIE (47): the box, the start and end radials,
    // counter-clockwise.
    void bogen(Leser& l, UInt32 art) {
        double x1, y1, x2, y2;
        if (!box(l, x1, y1, x2, y2)) return;
        const SInt32 xs = l.s32(), ys = l.s32(), xe = l.s32(), ye = l.s32();
        if (l.aus) return;
        const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
        if (rx <= 0 || ry <= 0) return;
        auto winkel = [&](SInt32 px, SInt32 py) {
            const CGPoint q = logisch() ? CGPoint{double(px), double(py)} : z_.pt(px, py);
            return std::atan2(-(q.y - my) / ry, (q.x - mx) / rx);
        };
        const double a = winkel(xs, ys);
        double b = winkel(xe, ye);
        while (b <= a) b += 2 * kEmfpi;
        std::vector<CGPoint> p;
        if (art == 47) p.push_back(CGPoint{mx, my});
        Emfbogen(p, mx, my, rx, ry, a, b);
        abbilden(p);
        z_.zeichnen({p}, art != 45);
    }
    // CREATEPEN: index, style, width (a point's x), colour. EXTCREATEPEN:
    // index, the offsets and sizes of a pattern bitmap, style, width,
    // brush style, colour; a cosmetic pen is one pixel wide.
    void stift(Leser& l, bool erweitert) {
        const UInt32 i = UInt32(l.s32());
        if (erweitert) l.skip(16);
        Wmfobjekt o;
        o.art = pv::wmf::kStift;
        const UInt32 stil = UInt32(l.s32());
        const SInt32 breite = l.s32();
        if (!erweitert) l.skip(4);
        const UInt32 pinselstil = erweitert ? UInt32(l.s32()) : 0;
        const UInt32 farbe = UInt32(l.s32());
        if (l.aus) return;
        o.stil = SInt16(stil & 0x0F);
        if (erweitert && pinselstil == 1) o.stil = 5;  // a hollow brush draws nothing
        const bool geometrisch = !erweitert || (stil & 0x00010000u);
        o.breite = geometrisch ? SInt32(std::clamp(std::round(z_.laengex(breite)), 1.0, 10000.0)) : 1;
        if (!Emffarbe(farbe, o.farbe)) o.farbe = RGBColor{0, 0, 0};
        ablegen(i, o);
    }
    // CREATEBRUSHINDIRECT: index, style, colour, hatch.
    void pinsel(Leser& l) {
        const UInt32 i = UInt32(l.s32());
        Wmfobjekt o;
        o.art = pv::wmf::kPinsel;
        o.stil = SInt16(l.s32());
        const UInt32 farbe = UInt32(l.s32());
        o.schraffur = SInt16(l.s32());
        if (l.aus) return;
        if (!Emffarbe(farbe, o.farbe)) o.farbe = RGBColor{0, 0, 0};
        ablegen(i, o);
    }
    // EXTCREATEFONTINDIRECTW: index, then the logical font: height, width,
    // escapement, orientation, weight, italic, underline, strike-out,
    // character set, precisions, quality, pitch, and 32 UTF-16 face units.
    void schrift(Leser& l) {
        const UInt32 i = UInt32(l.s32());
        Wmfobjekt o;
        o.art = pv::wmf::kSchrift;
        const SInt32 hoehe = l.s32();
        l.skip(4);
        const SInt32 escapement = l.s32(), orientation = l.s32();
        l.skip(4);
        const UInt8 kursiv = l.u8(), unterstrichen = l.u8();
        l.skip(6);
        std::string name;
        for (int k = 0; k < 32 && !l.aus; ++k) {
            const UInt16 c = UInt16(l.s16());
            if (c == 0) break;
            if (name.size() < 31) name += c < 128 ? char(c) : '?';
        }
        if (l.aus) return;
        o.groesse = std::max<SInt32>(1, SInt32(std::lround(std::min(z_.laengey(hoehe), 32767.0))));
        if (hoehe == 0) o.groesse = SInt32(std::lround(std::max(1.0, 12 * z_.rec.scale * z_.pxmmy * 25.4 / 72)));
        o.winkel = escapement != 0 ? escapement : orientation;
        o.schriftstil = SInt16((kursiv ? 2 : 0) | (unterstrichen ? 4 : 0));
        if (!name.empty()) {
            short nummer = 0;
            GetFNum(Str255(name), &nummer);
            o.schriftnummer = nummer;
            auto& fehlend = z_.rec.fehlendeschriften;
            if (nummer == 0 && std::find(fehlend.begin(), fehlend.end(), name) == fehlend.end() &&
                SInt32(fehlend.size()) < pv::wmf::kMaxfehlendeschriften)
                fehlend.push_back(name);
        }
        ablegen(i, o);
    }
    // EXTTEXTOUTA and EXTTEXTOUTW: the bounds, the graphics mode, two
    // scales, then the text's reference point, count, offset (from the
    // record's start), options, rectangle and spacing offset.
    void text(Leser& l, bool breit) {
        l.skip(16 + 12);
        const SInt32 x = l.s32(), y = l.s32();
        const SInt64 anzahl = UInt32(l.s32()), versatz = UInt32(l.s32());
        if (l.aus || anzahl == 0) return;
        const SInt64 bytes = anzahl * (breit ? 2 : 1);
        if (versatz < 8 || anzahl > 65536 || versatz + bytes > rgroesse_) return;
        const std::string s = Emftext(Leser{d_, rpos_ + versatz, rpos_ + rgroesse_}, anzahl, breit);
        const CGPoint t = z_.pt(x, y);
        double tx = t.x, ty = t.y;
        if (z_.rec.attr.textausrichtung & 1) {  // from the current position
            tx = punkt_.x;
            ty = punkt_.y;
        }
        pv::wmf::Wmftextausgeben(z_.rec, z_.c, z_.H, tx, ty, s);
    }
    // The bitmap of a record (its header and colours, then its bits) in
    // one piece, laid out as the bitmap drawing reads it.
    bool dib(SInt64 offbmi, SInt64 cbbmi, SInt64 offbits, SInt64 cbbits, std::vector<UInt8>& aus) {
        auto innen = [&](SInt64 o, SInt64 n) { return o >= 8 && n >= 0 && o + n <= rgroesse_; };
        if (cbbmi < 40 || !innen(offbmi, cbbmi) || !innen(offbits, cbbits)) return false;
        Leser k{d_, rpos_ + offbmi, rpos_ + offbmi + cbbmi};
        const SInt32 kopf = k.s32();
        k.skip(10);
        const SInt32 bits = k.s16(), kompression = k.s32();
        k.skip(12);
        const SInt32 farben = k.s32();
        if (k.aus || kopf < 40 || kopf > cbbmi || bits < 1 || bits > 32 || farben < 0 || farben > 256) return false;
        SInt64 erwartet = kopf + (bits <= 8 ? SInt64(farben ? farben : (1 << bits)) * 4 : 0);
        if (kompression == 3 && kopf == 40) erwartet += 12;
        aus.assign(std::size_t(erwartet + cbbits), 0);
        std::memcpy(aus.data(), d_ + rpos_ + offbmi, std::size_t(std::min(cbbmi, erwartet)));
        std::memcpy(aus.data() + erwartet, d_ + rpos_ + offbits, std::size_t(cbbits));
        return true;
    }
    // BITBLT (76), STRETCHBLT (77), SETDIBITSTODEVICE (80), STRETCHDIBITS
    // (81). A block transfer without a bitmap paints its rectangle with
    // the brush (or black, or white).
    void bitmap(Leser& l, UInt32 art) {
        l.skip(16);
        SInt32 x = 0, y = 0, b = 0, h = 0, verwendung = 0;
        SInt64 offbmi = 0, cbbmi = 0, offbits = 0, cbbits = 0;
        UInt32 rop = 0;
        if (art == 76 || art == 77) {
            x = l.s32(); y = l.s32(); b = l.s32(); h = l.s32();
            rop = UInt32(l.s32());
            l.skip(8 + 24 + 4);
            verwendung = l.s32();
            offbmi = UInt32(l.s32()); cbbmi = UInt32(l.s32()); offbits = UInt32(l.s32()); cbbits = UInt32(l.s32());
        } else if (art == 80) {
            x = l.s32(); y = l.s32();
            l.skip(8);
            b = l.s32(); h = l.s32();
            offbmi = UInt32(l.s32()); cbbmi = UInt32(l.s32()); offbits = UInt32(l.s32()); cbbits = UInt32(l.s32());
            verwendung = l.s32();
        } else {
            x = l.s32(); y = l.s32();
            l.skip(16);
            offbmi = UInt32(l.s32()); cbbmi = UInt32(l.s32()); offbits = UInt32(l.s32()); cbbits = UInt32(l.s32());
            verwendung = l.s32();
            rop = UInt32(l.s32());
            b = l.s32(); h = l.s32();
        }
        if (l.aus) return;
        const CGPoint p1 = z_.pt(x, y), p2 = z_.pt(double(x) + b, double(y) + h);
        double x1 = p1.x, x2 = p2.x, y1 = p1.y, y2 = p2.y;
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        if (x2 - x1 < 1 || y2 - y1 < 1) return;
        if ((art == 76 || art == 77) && cbbmi == 0) {
            RGBColor f = z_.rec.attr.pinselfarbe;
            if (rop == 0x00000042) f = RGBColor{0, 0, 0};
            else if (rop == 0x00FF0062) f = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
            else if (rop != 0x00F00021 || z_.rec.attr.pinselstil == 1) return;
            z_.farbe(f, true);
            CGContextFillRect(z_.c, CGRectMake(x1 - 0.5, z_.cy(y2) + 0.5, x2 - x1, y2 - y1));
            return;
        }
        std::vector<UInt8> bild;
        if (!dib(offbmi, cbbmi, offbits, cbbits, bild)) return;
        Leser bl{bild.data(), 0, SInt64(bild.size())};
        pv::wmf::Wmfdibzeichnen(z_.rec, bl, SInt16(verwendung == 1 ? 1 : 0), x1, y1, x2 - x1, y2 - y1, z_.c, true);
    }
};

struct Emfkopf {
    SInt32 groesse = 0;
    SInt32 bounds[4]{};
    SInt32 frame[4]{};
    SInt32 handles = 0;
    SInt32 geraetx = 0, geraety = 0, mmx = 0, mmy = 0;
};

bool Emfkopflesen(const UInt8* d, SInt32 laenge, Emfkopf& k) {
    Leser l{d, 0, laenge};
    if (l.s32() != 1) return false;
    k.groesse = l.s32();
    for (SInt32& v : k.bounds) v = l.s32();
    for (SInt32& v : k.frame) v = l.s32();
    l.skip(16);
    k.handles = UInt16(l.s16());
    l.skip(2 + 12);
    k.geraetx = l.s32();
    k.geraety = l.s32();
    k.mmx = l.s32();
    k.mmy = l.s32();
    return !l.aus && k.groesse >= kEmfkopfmindest && k.groesse <= laenge && k.groesse % 4 == 0;
}

}  // namespace

namespace pv::wmf {

bool Emfistemf(const UInt8* d, SInt32 laenge) {
    return d && laenge >= kEmfkopfmindest && d[0] == 1 && d[1] == 0 && d[2] == 0 && d[3] == 0 && d[40] == ' ' &&
           d[41] == 'E' && d[42] == 'M' && d[43] == 'F';
}

bool Emflesen(Bildrec* bild, const UInt8* d, SInt32 laenge, const Str255& dateiname, SInt32 modus,
              Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen) {
    Emfkopf k;
    if (!Emfistemf(d, laenge) || !Emfkopflesen(d, laenge, k)) return false;
    Wmfrec rec;
    rec.enhanced = true;
    rec.typ = 1;
    rec.recordstart = k.groesse;
    std::copy(std::begin(k.bounds), std::end(k.bounds), rec.emfbounds);
    // The picture: the frame in the reference device's pixels, or the
    // bounds when the frame or the device is not given; both inclusive.
    double pxmmx = 0, pxmmy = 0, fl = 0, ft = 0, breite = 0, hoehe = 0;
    const bool geraet = k.geraetx > 0 && k.geraety > 0 && k.mmx > 0 && k.mmy > 0;
    if (geraet) {
        pxmmx = double(k.geraetx) / k.mmx;
        pxmmy = double(k.geraety) / k.mmy;
    }
    if (geraet && k.frame[2] > k.frame[0] && k.frame[3] > k.frame[1]) {
        fl = std::round(k.frame[0] * pxmmx / 100);
        ft = std::round(k.frame[1] * pxmmy / 100);
        breite = std::round((double(k.frame[2]) - k.frame[0]) * pxmmx / 100) + 1;
        hoehe = std::round((double(k.frame[3]) - k.frame[1]) * pxmmy / 100) + 1;
    } else {
        fl = k.bounds[0];
        ft = k.bounds[1];
        breite = double(k.bounds[2]) - k.bounds[0] + 1;
        hoehe = double(k.bounds[3]) - k.bounds[1] + 1;
        if (!geraet) pxmmx = pxmmy = 96 / 25.4;
    }
    rec.links = 0;
    rec.oben = 0;
    rec.rechts = SInt32(std::clamp(breite, -1.0, 2e9));
    rec.unten = SInt32(std::clamp(hoehe, -1.0, 2e9));
    if (!vorschau) {
        maxbreite = pv::prefs::Settings().Openmaximummetafileimportsize;
        maxhoehe = pv::prefs::Settings().Openmetafilemaxy;
    }
    SInt32 b = 0, h = 0;
    if (breite < 1 || hoehe < 1 || !Wmfgroessebestimmen(rec, maxbreite, maxhoehe, b, h)) {
        ALRTOK(kEmfzuklein, dateiname, Str255(), modus);
        abgebrochen = true;
        return false;
    }
    // Pixels per inch of the picture: the reference device's, scaled.
    const double ppzx = pxmmx * 25.4 * rec.scale, ppzy = pxmmy * 25.4 * rec.scale;
    if (ppzx >= 1 && ppzx < 100000 && ppzy >= 1 && ppzy < 100000) {
        bild->Aufloesungx = std::round(ppzx);
        bild->Aufloesungy = std::round(ppzy);
    }
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kEmfstrlesen);
    Prozentbalkenzeichnen(prozent, true);
    const SInt32 status = Prvnewgworldandctab(&bild->Bildgworld, b, h, 32, bild->Bildpalette, &bild->Bildfarbtabelle);
    if (status != noErr || !bild->Bildgworld) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), dateiname, modus);
        abgebrochen = true;
        return false;
    }
    bild->Bildbreite = b;
    bild->Bildhoehe = h;
    bild->Bildtiefe = 32;
    Stringholen(kEmfstrformat, bild->Formatname);
    bool ganz = true;  // the records reached the end record
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        PrvEraseWhiteGWorld(bild->Bildgworld);
        CGContextRef context = PrvCreateGWorldContext(bild->Bildgworld, false, nullptr, false);
        if (context) {
            Emfzeichner z{rec, context, double(h)};
            z.pxmmx = pxmmx;
            z.pxmmy = pxmmy;
            z.fl = fl;
            z.ft = ft;
            z.objekte.assign(std::size_t(std::clamp<SInt32>(k.handles, 1, kEmfmaxhandles)), std::nullopt);
            // On pixels a coordinate names a pixel and shapes have crisp
            // edges, as in the Windows metafiles.
            rec.pixelversatz = true;
            CGContextSetShouldAntialias(context, false);
            CGContextTranslateCTM(context, 0.5, -0.5);
            Emfabspieler abspieler(z, d);
            SInt32 gezeigt = 0;
            SInt64 pos = k.groesse;
            ganz = false;
            while (pos + 8 <= laenge) {
                const UInt32 typ = UInt32(d[pos]) | UInt32(d[pos + 1]) << 8 | UInt32(d[pos + 2]) << 16 |
                                   UInt32(d[pos + 3]) << 24;
                const UInt32 groesse = UInt32(d[pos + 4]) | UInt32(d[pos + 5]) << 8 | UInt32(d[pos + 6]) << 16 |
                                       UInt32(d[pos + 7]) << 24;
                // A damaged record ends the drawing as the end record does.
                if (groesse < 8 || groesse % 4 != 0 || SInt64(groesse) > laenge - pos) break;
                if (typ == kEmfende) ganz = true;
                if (!abspieler.record(typ, pos, groesse)) break;
                pos += groesse;
                if (prozent) {
                    const SInt32 stand = SInt32(pos * 100 / laenge);
                    if (stand > gezeigt) {
                        gezeigt = stand;
                        ProzentZahlSetzen(prozent, stand);
                    }
                }
            }
            PrvReleaseContext(&context);
        }
    }
    Wmfschlusszeilen(rec, bild);
    bild->Formatcode = FourCC("WMF ");
    Zaehler_stoppen(bild);
    // Records that end before the end record (a file cut short, a record
    // running past the data): the picture is only what came before.
    pv::raster::Vollstaendigkeitmelden(!ganz, modus);
    return true;
}

}  // namespace pv::wmf
