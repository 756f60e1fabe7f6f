// CVG vector drawings ("CALAMUSCVG"): big-endian words and longs. A 22-byte
// header (magic, colour system, the word 3, a long below the file's length,
// page width and height) and records of a type word and, except for the end
// record 48, a long length counted from the type word. Records 1 to 7 are
// objects: a box (X, Y, W, H), fill and line colour codes, flags and a path
// whose coordinates run from 0 to 16384 across the box; record 32 switches a
// transformation of the boxes on (offsets and scales in 1/16384), 33 off.
//
// A first pass collects the colours and the bounding box, which give the
// depth and, without a page size, the image size; the second draws the
// paths with QuickDraw. Type 4 objects are filled shapes of sub-paths: a
// sub-path inside the first one is a hole and is painted white.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/vector/QdVectorShapes.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "platform/graphics/ImageFiles.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

using pv::vectorshapes::Punkt;

namespace {

constexpr SInt16 kStrcvglesen = 444;
constexpr SInt16 kStrcvgzeichnen = 445;
constexpr SInt16 kStrcvgformat = 447;
constexpr SInt64 kCvgkopf = 22;
constexpr double kCvgeinheit = 16384.0;
constexpr std::size_t kCvgpunkte = 8024;  // points kept of one sub-path
constexpr SInt32 kCvggrausystem = 1000;
constexpr SInt32 kCvgende = 48;
constexpr SInt32 kCvgtransformation = 32;
constexpr SInt32 kCvgtransformationaus = 33;
constexpr SInt64 kCvgtransformationlaenge = 14;
constexpr SInt64 kCvgobjektfelder = 20;  // box, two colours, flags
constexpr SInt32 kCvgkurvenstuecke = 256;  // samples of one curve piece at most
constexpr short kCvgmuster = 129;
constexpr short kCvgschraffuren = 130;
constexpr short kCvgfeinmuster = 131;

SInt32 Cvgwort(const UInt8* d, SInt64 o) { return SInt16(UInt16(d[o] << 8 | d[o + 1])); }
SInt32 Cvglang(const UInt8* d, SInt64 o) {
    return SInt32(UInt32(d[o]) << 24 | UInt32(d[o + 1]) << 16 | UInt32(d[o + 2]) << 8 | UInt32(d[o + 3]));
}

constexpr RGBColor kCvgweiss{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kCvgschwarz{0, 0, 0};

bool Cvggleich(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

struct Cvgfarbe {
    RGBColor rgb{};
    Pattern muster{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    bool transparent = false;
    bool grau = false;  // a grey level of the grey colour system
};

Cvgfarbe Cvgfarbelesen(UInt32 code, SInt32 system) {
    Cvgfarbe f;
    if (system == kCvggrausystem) {
        const bool weiss = ((code >> 16) & 0x3F) == 0;
        const auto n = SInt32(code & 0xFFF);
        if (code & 0x1000) {
            // A share of the base colour in per cent.
            const SInt32 anteil = std::min(n, 100);
            const SInt32 grau = (weiss ? anteil : 100 - anteil) * 255 / 100;
            f.rgb = RGBColor{UInt16(grau * 257), UInt16(grau * 257), UInt16(grau * 257)};
            f.grau = true;
        } else {
            f.rgb = weiss ? kCvgweiss : kCvgschwarz;
            if (n < 9) GetIndPattern(&f.muster, kCvgfeinmuster, 1);
            else if (n <= 24) GetIndPattern(&f.muster, kCvgmuster, short(n - 8));
            else GetIndPattern(&f.muster, kCvgschraffuren, short(std::min(n - 24, 32767)));
        }
        return f;
    }
    const UInt32 art = (code >> 24) & 0xF;
    if (art == 0)
        f.rgb = RGBColor{UInt16(((code >> 16) & 0xFF) * 257), UInt16(((code >> 8) & 0xFF) * 257),
                         UInt16((code & 0xFF) * 257)};
    f.transparent = art == 2;
    return f;
}

// One record: its type, where its content starts and where the next record
// starts. False at the end record, at the data's end, or at a length that
// would not move past the record's own type and length.
struct Cvgsatz {
    SInt32 typ = 0;
    SInt64 inhalt = 0;
    SInt64 weiter = 0;
};

bool Cvgsatzlesen(const UInt8* d, SInt64 laenge, SInt64 o, Cvgsatz& s) {
    if (o + 6 > laenge) return false;
    s.typ = Cvgwort(d, o);
    if (s.typ == kCvgende) return false;
    const SInt64 satzlaenge = s.typ == kCvgtransformation ? kCvgtransformationlaenge : SInt64(Cvglang(d, o + 2));
    if (satzlaenge < 6) return false;
    s.inhalt = o + 6;
    s.weiter = o + satzlaenge;
    return true;
}

struct Cvgtransformation {
    bool an = false;
    SInt32 dx = 0, dy = 0;
    double sx = 1, sy = 1;

    // Records 32 and 33; false when record 32 is cut off by the data's end.
    bool Setzen(const UInt8* d, SInt64 laenge, const Cvgsatz& s) {
        if (s.typ == kCvgtransformationaus) an = false;
        if (s.typ != kCvgtransformation) return true;
        if (s.inhalt + 8 > laenge) return false;
        an = true;
        dx = Cvgwort(d, s.inhalt);
        dy = Cvgwort(d, s.inhalt + 2);
        sx = Cvgwort(d, s.inhalt + 4) / kCvgeinheit;
        sy = Cvgwort(d, s.inhalt + 6) / kCvgeinheit;
        return true;
    }
};

// The head of an object record: its box (transformed), colour codes and
// flags; its path starts at `pfad`.
struct Cvgobjekt {
    double x = 0, y = 0, w = 0, h = 0;
    UInt32 fuellcode = 0, liniencode = 0, flags = 0;
    SInt64 pfad = 0;
};

bool Cvgobjektlesen(const UInt8* d, SInt64 laenge, const Cvgsatz& s, const Cvgtransformation& t, Cvgobjekt& o) {
    if (s.inhalt + kCvgobjektfelder > laenge) return false;
    o.x = Cvgwort(d, s.inhalt);
    o.y = Cvgwort(d, s.inhalt + 2);
    o.w = Cvgwort(d, s.inhalt + 4);
    o.h = Cvgwort(d, s.inhalt + 6);
    o.fuellcode = UInt32(Cvglang(d, s.inhalt + 8));
    o.liniencode = UInt32(Cvglang(d, s.inhalt + 12));
    o.flags = UInt32(Cvglang(d, s.inhalt + 16));
    o.pfad = s.inhalt + kCvgobjektfelder;
    if (t.an) {
        o.x = std::round(o.x * t.sx) + t.dx;
        o.y = std::round(o.y * t.sy) + t.dy;
        o.w = std::round(o.w * t.sx);
        o.h = std::round(o.h * t.sy);
    }
    return true;
}

bool Cvgobjekttyp(SInt32 typ) { return typ >= 1 && typ <= 7; }

// What the first pass learns: the palette (white first, black last), the
// number of colours (beyond 256 counted, not kept) and the bounding box.
struct Cvgueberblick {
    std::array<RGBColor, 256> palette{};
    SInt32 anzahl = 2;
    double minx = 16384, miny = 16384, maxx = 0, maxy = 0;
};

Cvgueberblick Cvgueberblicken(const UInt8* d, SInt64 laenge, SInt32 system) {
    Cvgueberblick u;
    u.palette[0] = kCvgweiss;
    u.palette[1] = kCvgschwarz;
    bool grau = false;
    Cvgtransformation t;
    Cvgsatz s;
    for (SInt64 o = kCvgkopf; Cvgsatzlesen(d, laenge, o, s); o = s.weiter) {
        if (!t.Setzen(d, laenge, s)) break;
        if (!Cvgobjekttyp(s.typ)) continue;
        Cvgobjekt ob;
        if (!Cvgobjektlesen(d, laenge, s, t, ob)) break;
        for (const UInt32 code : {ob.fuellcode, ob.liniencode}) {
            const Cvgfarbe f = Cvgfarbelesen(code, system);
            grau = grau || f.grau;
            if (system == kCvggrausystem) continue;
            const SInt32 eintraege = std::min<SInt32>(u.anzahl, 256);
            if (std::any_of(u.palette.begin(), u.palette.begin() + eintraege,
                            [&](const RGBColor& e) { return Cvggleich(e, f.rgb); }))
                continue;
            if (u.anzahl < 256) {
                u.palette[std::size_t(u.anzahl)] = u.palette[std::size_t(u.anzahl - 1)];
                u.palette[std::size_t(u.anzahl - 1)] = f.rgb;
            }
            ++u.anzahl;
        }
        u.minx = std::min({u.minx, ob.x, ob.x + ob.w});
        u.miny = std::min({u.miny, ob.y, ob.y + ob.h});
        u.maxx = std::max({u.maxx, ob.x, ob.x + ob.w});
        u.maxy = std::max({u.maxy, ob.y, ob.y + ob.h});
    }
    if (system == kCvggrausystem && grau) {
        for (SInt32 g = 254; g >= 1 && u.anzahl < 256; --g) {
            u.palette[std::size_t(u.anzahl)] = u.palette[std::size_t(u.anzahl - 1)];
            u.palette[std::size_t(u.anzahl - 1)] = RGBColor{UInt16(g * 257), UInt16(g * 257), UInt16(g * 257)};
            ++u.anzahl;
        }
    }
    return u;
}

class Cvgzeichner {
public:
    Cvgzeichner(const UInt8* d, SInt64 laenge, SInt32 system, double minx, double miny, double sx, double sy)
        : d_(d), laenge_(laenge), system_(system), minx_(minx), miny_(miny), sx_(sx), sy_(sy) {}
    ~Cvgzeichner() { Erstefreigeben(); }
    Cvgzeichner(const Cvgzeichner&) = delete;
    Cvgzeichner& operator=(const Cvgzeichner&) = delete;

    void Objekt(SInt32 typ, const Cvgobjekt& ob);

private:
    struct Dpunkt {
        double x, y;
    };
    Dpunkt Abbilden(const Cvgobjekt& ob, SInt32 x, SInt32 y) const {
        return Dpunkt{(x * ob.w / kCvgeinheit + ob.x - minx_) * sx_, (y * ob.h / kCvgeinheit + ob.y - miny_) * sy_};
    }
    static Punkt Pixel(Dpunkt p) {
        return Punkt{pv::vectorshapes::Koordinate(p.x), pv::vectorshapes::Koordinate(p.y)};
    }
    // A point of the path: stored for a filled shape, else a line to it
    // from the current point.
    void Hin(Punkt p) {
        if (flaeche_) {
            // A point where the last one lies adds no edge.
            const bool gleich = !punkte_.empty() && punkte_.back().x == p.x && punkte_.back().y == p.y;
            if (!gleich && punkte_.size() < kCvgpunkte) punkte_.push_back(p);
        } else if (zeichnen_ && (p.x != aktuell_.x || p.y != aktuell_.y)) {
            pv::vectorshapes::Strecke(aktuell_, p);
        }
        aktuell_ = p;
    }
    void Kurvenstueck(Dpunkt a, Dpunkt k, Dpunkt b);
    void Bogen(const Cvgobjekt& ob, SInt64 q, bool steigend);
    void Teilpfadmalen();
    void Erstefreigeben() {
        if (erste_) DisposeRgn(erste_);
        erste_ = nullptr;
    }

    const UInt8* d_;
    SInt64 laenge_;
    SInt32 system_;
    double minx_, miny_, sx_, sy_;
    bool flaeche_ = false, zeichnen_ = true, fuellen_ = true, umrahmen_ = true;
    Cvgfarbe fuellung_, linie_;
    Punkt aktuell_;
    Dpunkt aktuelld_{0, 0};
    std::vector<Punkt> punkte_;
    RgnHandle erste_ = nullptr;  // the first sub-path of the current filled shape
};

// A quadratic piece from a to b with control point k, sampled about every
// two pixels of its chord.
void Cvgzeichner::Kurvenstueck(Dpunkt a, Dpunkt k, Dpunkt b) {
    const double sehne = std::hypot(b.x - a.x, b.y - a.y);
    if (sehne > 2) {
        const auto stuecke = SInt32(std::min(std::ceil(sehne / 2), double(kCvgkurvenstuecke)));
        for (SInt32 j = 1; j < stuecke; ++j) {
            const double t = double(j) / stuecke, u = 1 - t;
            Hin(Pixel(Dpunkt{u * u * a.x + 2 * u * t * k.x + t * t * b.x, u * u * a.y + 2 * u * t * k.y + t * t * b.y}));
        }
    }
    Hin(Pixel(b));
}

// An elliptical arc element at q (centre, radii, start and end in degrees),
// visited degree by degree with increasing or decreasing angle. Both radii
// follow the box's height.
void Cvgzeichner::Bogen(const Cvgobjekt& ob, SInt64 q, bool steigend) {
    const Dpunkt c = Abbilden(ob, Cvgwort(d_, q), Cvgwort(d_, q + 2));
    const double rx = std::round(Cvgwort(d_, q + 4) * ob.h / kCvgeinheit * sx_);
    const double ry = std::round(Cvgwort(d_, q + 6) * ob.h / kCvgeinheit * sy_);
    SInt32 anfang = Cvgwort(d_, q + 8), ende = Cvgwort(d_, q + 10);
    // More than one turn draws the same ellipse again: one turn is enough.
    SInt32 bogen = steigend ? ende - anfang : anfang - ende;
    if (bogen < 0) bogen += 360;
    bogen = std::clamp(bogen, 0, 360);
    const auto ort = [&](SInt32 grad) {
        const double w = grad * 3.14159265358979323846 / 180.0;
        return Dpunkt{c.x + std::cos(w) * rx, c.y + std::sin(w) * ry};
    };
    const auto punkt = [&](SInt32 grad) { return Pixel(ort(grad)); };
    const Punkt erster = punkt(anfang);
    if (flaeche_) Hin(erster);
    else {
        if (zeichnen_) pv::vectorshapes::Strecke(aktuell_, erster);
        aktuell_ = erster;
    }
    for (SInt32 k = 1; k <= bogen; ++k) Hin(punkt(steigend ? anfang + k : anfang - k));
    aktuelld_ = ort(steigend ? anfang + bogen : anfang - bogen);
}

void Cvgzeichner::Teilpfadmalen() {
    if (punkte_.empty()) return;
    RgnHandle eigene = pv::vectorshapes::Polygonregion(punkte_.data(), punkte_.size());
    bool loch = false;
    if (eigene && !erste_) {
        erste_ = eigene;
    } else if (eigene) {
        RgnHandle schnitt = NewRgn();
        if (schnitt) {
            SectRgn(erste_, eigene, schnitt);
            loch = !EmptyRgn(schnitt);
            DisposeRgn(schnitt);
        }
    }
    if (fuellen_ && !fuellung_.transparent && eigene) {
        RGBForeColor(loch ? &kCvgweiss : &fuellung_.rgb);
        PenPat(&fuellung_.muster);
        PaintRgn(eigene);
    }
    if (umrahmen_ && !linie_.transparent) {
        RGBForeColor(&linie_.rgb);
        PenPat(&linie_.muster);
        pv::vectorshapes::Linienzug(punkte_.data(), punkte_.size(), true);
    }
    if (eigene && eigene != erste_) DisposeRgn(eigene);
    punkte_.clear();
}

void Cvgzeichner::Objekt(SInt32 typ, const Cvgobjekt& ob) {
    fuellung_ = Cvgfarbelesen(ob.fuellcode, system_);
    linie_ = Cvgfarbelesen(ob.liniencode, system_);
    const UInt32 stil = (ob.flags >> 23) & 7;
    fuellen_ = stil != 2;
    umrahmen_ = stil <= 2;
    flaeche_ = typ == 4;
    zeichnen_ = true;
    if (typ == 1) {
        RGBForeColor(&linie_.rgb);
        PenPat(&linie_.muster);
        zeichnen_ = !linie_.transparent;
    }
    if (flaeche_) {
        punkte_.clear();
        Erstefreigeben();
    }
    for (SInt64 q = ob.pfad; q + 2 <= laenge_;) {
        const SInt32 element = Cvgwort(d_, q);
        q += 2;
        if (element == 5 || element == 15) break;
        if (element == 0 || element == 1) {
            if (q + 4 > laenge_) break;
            aktuelld_ = Abbilden(ob, Cvgwort(d_, q), Cvgwort(d_, q + 2));
            const Punkt p = Pixel(aktuelld_);
            q += 4;
            if (element == 1) {
                Hin(p);
            } else if (flaeche_) {
                Teilpfadmalen();
                punkte_.push_back(p);
                aktuell_ = p;
            } else {
                MoveTo(short(std::clamp(p.x, -32767, 32767)), short(std::clamp(p.y, -32767, 32767)));
                aktuell_ = p;
            }
        } else if (element == 2) {
            if (q + 12 > laenge_) break;
            const Dpunkt p0 = aktuelld_, p1 = Abbilden(ob, Cvgwort(d_, q), Cvgwort(d_, q + 2)),
                         p2 = Abbilden(ob, Cvgwort(d_, q + 4), Cvgwort(d_, q + 6)),
                         p3 = Abbilden(ob, Cvgwort(d_, q + 8), Cvgwort(d_, q + 10));
            q += 12;
            const Dpunkt mitte{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
            Kurvenstueck(p0, p1, mitte);
            Kurvenstueck(mitte, p2, p3);
            aktuelld_ = p3;
        } else if (element == 3 || element == 4) {
            if (q + 12 > laenge_) break;
            Bogen(ob, q, element == 3);
            q += 12;
        }
    }
    if (flaeche_) {
        Teilpfadmalen();
        Erstefreigeben();
    }
}

}  // namespace

Boolean Cvgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < kCvgkopf) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (!std::equal(d, d + 10, "CALAMUSCVG") || Cvgwort(d, 12) != 3 || Cvglang(d, 14) >= laenge) return false;
    const SInt32 system = Cvgwort(d, 10);
    const SInt32 seitenbreite = Cvgwort(d, 18), seitenhoehe = Cvgwort(d, 20);
    Zaehler_starten(bild);

    Infotitelausgebennr(prozent, kStrcvglesen);
    const Cvgueberblick u = Cvgueberblicken(d, laenge, system);

    // The page, or else the bounding box; scaled down to the largest import
    // and to what the pixel ceiling allows.
    double breite = 0, hoehe = 0, seitex = 1, seitey = 1;
    if (seitenbreite > 0 && seitenhoehe > 0) {
        breite = seitenbreite, hoehe = seitenhoehe;
        seitex = seitenbreite / kCvgeinheit, seitey = seitenhoehe / kCvgeinheit;
    } else {
        breite = u.maxx - u.minx, hoehe = u.maxy - u.miny;
    }
    breite = std::max(breite, 1.0), hoehe = std::max(hoehe, 1.0);
    double grenze = 1.0;
    const SInt32 groesste = pv::prefs::Settings().Openmaximummetafileimportsize;
    if (groesste > 0 && (groesste < breite || groesste < hoehe)) grenze = groesste / std::max(breite, hoehe);
    const double pixel = breite * grenze * hoehe * grenze, decke = double(pv::graphics::MaxImagePixels());
    if (pixel > decke) grenze *= std::sqrt(decke / pixel) * 0.999;
    const auto bildbreite = SInt32(std::clamp(std::round(breite * grenze), 1.0, 1.0e9));
    const auto bildhoehe = SInt32(std::clamp(std::round(hoehe * grenze), 1.0, 1.0e9));
    const SInt16 tiefe = Bitspropixelausfarbenbestimmen(u.anzahl);

    Stringholen(kStrcvgformat, bild->Formatname);
    Infotitelausgebennr(prozent, kStrcvgzeichnen);
    Prozentbalkenzeichnen(prozent, true);
    {
        pv::vectorshapes::Zeichenflaeche flaeche(bild, u.palette.data(), bildbreite, bildhoehe, tiefe, modus);
        if (!flaeche.Gemacht()) return false;
        Cvgzeichner zeichner(d, laenge, system, u.minx, u.miny, seitex * grenze, seitey * grenze);
        Cvgtransformation t;
        Cvgsatz s;
        SInt32 gezeigt = 0;
        for (SInt64 o = kCvgkopf; Cvgsatzlesen(d, laenge, o, s); o = s.weiter) {
            if (!t.Setzen(d, laenge, s)) break;
            if (Cvgobjekttyp(s.typ)) {
                Cvgobjekt ob;
                if (!Cvgobjektlesen(d, laenge, s, t, ob)) break;
                zeichner.Objekt(s.typ, ob);
            }
            pv::vectorshapes::Fortschritt(prozent, bild->Bildgworld, s.weiter, laenge, gezeigt);
        }
    }
    bild->Formatcode = FourCC("CVG ");
    Zaehler_stoppen(bild);
    return true;
}
