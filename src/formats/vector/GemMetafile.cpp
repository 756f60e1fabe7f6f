// GEM metafiles (".GEM"): the recorded commands of the GEM desktop's virtual
// device interface. A header of 24 little-endian words (-1, header length,
// version, coordinate flag 0 or 2, the drawing's extent) and records of
// opcode, vertex count n, integer count m and sub-function, followed by n
// vertices and m integers; opcode -1 ends the file.
//
// A first pass collects the colours the file defines (opcode 14 by index,
// 138 by value) and so the depth; the second draws the records with
// QuickDraw into a white buffer the size of the extent (scaled down to the
// metafile import limits) with a two-pixel margin. Colour components run
// from 0 to 1000; of each record at most 256 vertices and 256 integers are
// used.
#include "formats/vector/GemMetafile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/vector/QdVectorShapes.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/DecodeTimer.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

using pv::vectorshapes::Punkt;

namespace {

constexpr SInt16 kStrgemfarben = 83;
constexpr SInt16 kStrgemzeichnen = 85;
constexpr SInt16 kStrgemformat = 121;
constexpr SInt64 kGemkopf = 48;
constexpr SInt64 kGemkopfmindestens = 16;  // the words up to the extent
constexpr int kGemwerte = 256;             // vertices and integers used per record
constexpr short kGemmuster = 129;          // pattern lists of interiors 2 and 3
constexpr short kGemschraffuren = 130;
constexpr SInt32 kGemrand = 2;
constexpr double kGempfeil = 10;  // arrowhead length and half width in pixels

SInt32 Gemwort(const UInt8* d, SInt64 o) { return SInt16(UInt16(d[o] | d[o + 1] << 8)); }

struct Gemsatz {
    SInt32 opcode = 0;
    SInt32 sub = 0;
    SInt32 punkte = 0;  // used vertices
    SInt32 werte = 0;   // used integers
    std::array<SInt32, 2 * kGemwerte> xy{};
    std::array<SInt32, kGemwerte> i{};
    SInt64 weiter = 0;  // where the next record starts
};

// The record at o; false at the end record or where the data ends before
// the record does (a truncated file ends there).
bool Gemsatzlesen(const UInt8* d, SInt64 laenge, SInt64 o, Gemsatz& s) {
    if (o + 8 > laenge) return false;
    s.opcode = Gemwort(d, o);
    if (s.opcode == -1) return false;
    const SInt32 n = Gemwort(d, o + 2), m = Gemwort(d, o + 4);
    if (n < 0 || m < 0) return false;
    s.sub = Gemwort(d, o + 6);
    s.weiter = o + 8 + 4 * SInt64(n) + 2 * SInt64(m);
    if (s.weiter > laenge) return false;
    s.punkte = std::min(n, kGemwerte);
    s.werte = std::min(m, kGemwerte);
    for (SInt32 k = 0; k < 2 * s.punkte; ++k) s.xy[std::size_t(k)] = Gemwort(d, o + 8 + 2 * SInt64(k));
    const SInt64 w = o + 8 + 4 * SInt64(n);
    for (SInt32 k = 0; k < s.werte; ++k) s.i[std::size_t(k)] = Gemwort(d, w + 2 * SInt64(k));
    return true;
}

// A component of 0 to 1000 as 16 bits.
UInt16 Gemanteil(SInt32 v) { return UInt16(std::clamp(v, 0, 1000) * 255 / 1000 * 257); }

RGBColor Gemfarbe(SInt32 r, SInt32 g, SInt32 b) { return RGBColor{Gemanteil(r), Gemanteil(g), Gemanteil(b)}; }

bool Gemgleich(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The colours: the palette (entry 0 white, the rest black until defined)
// and how many colours the file uses. Colours beyond the 256 entries are
// counted but not kept; the image is then made at 32 bits and draws them as
// they are. The end of the walk is the total for the progress.
struct Gemfarben {
    std::array<RGBColor, 256> palette{};
    SInt32 anzahl = 2;
    SInt64 ende = 0;

    SInt32 Eintraege() const { return std::min<SInt32>(anzahl, 256); }
};

Gemfarben Gemfarbensammeln(const UInt8* d, SInt64 laenge) {
    Gemfarben f;
    f.palette[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    Gemsatz s;
    SInt64 o = kGemkopf;
    while (Gemsatzlesen(d, laenge, o, s)) {
        if (s.opcode == 14 && s.werte >= 4 && s.i[0] >= 0 && s.i[0] <= 255) {
            f.palette[std::size_t(s.i[0])] = Gemfarbe(s.i[1], s.i[2], s.i[3]);
            f.anzahl = std::max(f.anzahl, s.i[0] + 1);
        } else if (s.opcode == 138 && s.werte == 3) {
            const RGBColor c = Gemfarbe(s.i[0], s.i[1], s.i[2]);
            const auto bekannt = std::any_of(f.palette.begin(), f.palette.begin() + f.Eintraege(),
                                             [&](const RGBColor& e) { return Gemgleich(e, c); });
            if (!bekannt) {
                if (f.anzahl < 256) f.palette[std::size_t(f.anzahl)] = c;
                ++f.anzahl;
            }
        }
        o = s.weiter;
    }
    f.ende = std::min<SInt64>(o + 2, laenge);
    return f;
}

// The drawing state of one file.
struct Gemzustand {
    SInt32 linienbreite = 1, linientyp = 1, linienfarbe = 1;
    SInt32 anfangsstil = 0, endstil = 0;
    SInt32 markertyp = 1, markergroesse = 1, markerfarbe = 1;
    SInt32 innen = 1, stil = 1, fuellfarbe = 1;
    RGBColor fuellrgb{};
    bool umriss = true;
    SInt32 textfarbe = 1, zeichenhoehe = 12;
    double winkel = 0;
    SInt32 horizontal = 0;
    std::array<UInt16, 16> muster{};
    std::array<RgnHandle, 4> viertel{};  // the buffer's 8 x 8 blocks by quarter of the user pattern
};

class Gemzeichner {
public:
    Gemzeichner(const Gemfarben& farben, SInt32 breite, SInt32 hoehe, double massstab, double textmassstab,
                SInt32 minx, SInt32 miny)
        : farben_(farben), breite_(breite), hoehe_(hoehe), massstab_(massstab), textmassstab_(textmassstab),
          minx_(minx), miny_(miny) {}
    ~Gemzeichner() {
        for (RgnHandle r : z_.viertel)
            if (r) DisposeRgn(r);
    }
    Gemzeichner(const Gemzeichner&) = delete;
    Gemzeichner& operator=(const Gemzeichner&) = delete;

    void Ausfuehren(const Gemsatz& s);

private:
    RGBColor Farbe(SInt32 index) const { return farben_.palette[std::size_t(std::clamp(index, 0, 255))]; }
    SInt32 Index(SInt32 wert) const { return std::clamp(wert, 0, farben_.Eintraege() - 1); }
    Punkt P(const Gemsatz& s, SInt32 k) const {
        return Punkt{pv::vectorshapes::Koordinate((s.xy[std::size_t(2 * k)] - minx_) * massstab_) + kGemrand,
                     pv::vectorshapes::Koordinate((s.xy[std::size_t(2 * k + 1)] - miny_) * massstab_) + kGemrand};
    }
    Punkt L(const Gemsatz& s, SInt32 k) const {
        return Punkt{pv::vectorshapes::Koordinate(s.xy[std::size_t(2 * k)] * massstab_),
                     pv::vectorshapes::Koordinate(s.xy[std::size_t(2 * k + 1)] * massstab_)};
    }
    void Linienattribute() const;
    // Fills a shape (fuellen(false) paints it with the pen) and then frames
    // it when the perimeter is visible (fuellen(true) frames it).
    template <class Form>
    void Flaeche(Form form, bool umriss);
    void Musterfuellen(const std::function<void()>& malen, const RGBColor& farbe);
    void Pfeil(Punkt spitze, Punkt von) const;
    void Marker(Punkt m) const;
    void Text(const Gemsatz& s, SInt32 ab, Punkt ort) const;
    void Verallgemeinert(const Gemsatz& s);

    const Gemfarben& farben_;
    SInt32 breite_, hoehe_;
    double massstab_, textmassstab_;
    SInt32 minx_, miny_;
    Gemzustand z_;
};

void Gemzeichner::Linienattribute() const {
    PenSize(short(z_.linienbreite), short(z_.linienbreite));
    if (z_.linientyp == 1) Prvsetpatblack();
    else Prvsetpatgray();
    const RGBColor c = Farbe(z_.linienfarbe);
    RGBForeColor(&c);
}

template <class Form>
void Gemzeichner::Flaeche(Form form, bool umriss) {
    if (z_.innen != 0) {
        Pattern muster{};
        Prvgetblack(&muster);
        if (z_.innen == 2) GetIndPattern(&muster, kGemmuster, short(z_.stil));
        if (z_.innen == 3) GetIndPattern(&muster, kGemschraffuren, short(z_.stil));
        PenSize(1, 1);
        PenPat(&muster);
        const RGBColor c = z_.fuellfarbe < 0 ? z_.fuellrgb : Farbe(z_.fuellfarbe);
        if (z_.innen == 4) {
            Musterfuellen([&] { form(false); }, c);
        } else {
            RGBForeColor(&c);
            form(false);
        }
    }
    if (umriss && z_.umriss) {
        Linienattribute();
        form(true);
    }
}

// Paints the user pattern, 16 x 16 pixels laid over the buffer, as its four
// 8 x 8 quarters: each through the pen with the clip narrowed to the
// buffer's 8 x 8 blocks that take that quarter. Set bits take the fill
// colour, clear bits palette entry 0.
void Gemzeichner::Musterfuellen(const std::function<void()>& malen, const RGBColor& farbe) {
    if (!z_.viertel[0]) {
        const SInt32 zeilenbytes = (breite_ + 7) / 8;
        std::vector<UInt8> bits(std::size_t(zeilenbytes) * std::size_t(hoehe_));
        for (std::size_t q = 0; q < 4; ++q) {
            z_.viertel[q] = NewRgn();
            if (!z_.viertel[q]) return;
            // Bytes are the 8-pixel columns: every other one, every other
            // band of 8 rows.
            for (SInt32 y = 0; y < hoehe_; ++y)
                for (SInt32 x = 0; x < zeilenbytes; ++x)
                    bits[std::size_t(y) * zeilenbytes + x] =
                        (x & 1) == SInt32(q & 1) && ((y >> 3) & 1) == SInt32(q >> 1) ? 0xFF : 0;
            BitMap karte;
            karte.baseAddr = reinterpret_cast<Ptr>(bits.data());
            karte.rowBytes = zeilenbytes;
            SetRect(&karte.bounds, 0, 0, short(breite_), short(hoehe_));
            karte.pixelSize = 1;
            if (BitMapToRegion(z_.viertel[q], &karte) != noErr) SetEmptyRgn(z_.viertel[q]);
        }
    }
    RgnHandle alt = NewRgn(), neu = NewRgn();
    if (alt && neu && z_.viertel[3]) {
        GetClip(alt);
        const RGBColor grund = Farbe(0);
        RGBForeColor(&farbe);
        RGBBackColor(&grund);
        for (std::size_t q = 0; q < 4; ++q) {
            Pattern muster;
            for (std::size_t r = 0; r < 8; ++r) {
                const UInt16 zeile = z_.muster[(q >> 1) * 8 + r];
                muster.pat[r] = UInt8(q & 1 ? zeile : zeile >> 8);
            }
            SectRgn(alt, z_.viertel[q], neu);
            SetClip(neu);
            PenPat(&muster);
            malen();
        }
        SetClip(alt);
        const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&weiss);
    }
    if (alt) DisposeRgn(alt);
    if (neu) DisposeRgn(neu);
}

// A filled triangle with its tip at `spitze`, pointing away from `von`.
void Gemzeichner::Pfeil(Punkt spitze, Punkt von) const {
    const double dx = double(von.x) - spitze.x, dy = double(von.y) - spitze.y;
    if (dx == 0 && dy == 0) return;
    const double a = Arctan2(dy, dx);
    const double ux = std::cos(a), uy = std::sin(a);
    const double bx = spitze.x + kGempfeil * ux, by = spitze.y + kGempfeil * uy;
    const Punkt ecken[3] = {spitze,
                            Punkt{pv::vectorshapes::Koordinate(bx - kGempfeil * uy),
                                  pv::vectorshapes::Koordinate(by + kGempfeil * ux)},
                            Punkt{pv::vectorshapes::Koordinate(bx + kGempfeil * uy),
                                  pv::vectorshapes::Koordinate(by - kGempfeil * ux)}};
    GrafPtr port = nullptr;
    GetPort(&port);
    Point stift{1, 1};
    if (port) GetPortPenSize(port, &stift);
    PenSize(1, 1);
    pv::vectorshapes::Polygonmalen(ecken, 3);
    PenSize(stift.h, stift.v);
}

void Gemzeichner::Marker(Punkt m) const {
    const SInt32 d = z_.markergroesse + 3;
    const auto linie = [](SInt64 x0, SInt64 y0, SInt64 x1, SInt64 y1) {
        pv::vectorshapes::Strecke(Punkt{SInt32(x0), SInt32(y0)}, Punkt{SInt32(x1), SInt32(y1)});
    };
    const SInt64 x = m.x, y = m.y;
    switch (z_.markertyp) {
        case 1: linie(x, y, x, y); break;
        case 2:
        case 3:
            linie(x, y - d, x, y + d);
            linie(x - d, y, x + d, y);
            if (z_.markertyp == 2) break;
            [[fallthrough]];
        case 5:
            linie(x - d, y - d, x + d, y + d);
            linie(x - d, y + d, x + d, y - d);
            break;
        case 4: {
            const Punkt ecken[4] = {{SInt32(x - d), SInt32(y - d)}, {SInt32(x + d), SInt32(y - d)},
                                    {SInt32(x + d), SInt32(y + d)}, {SInt32(x - d), SInt32(y + d)}};
            pv::vectorshapes::Linienzug(ecken, 4, true);
            break;
        }
        case 6: {
            const Punkt ecken[4] = {{SInt32(x), SInt32(y - d)}, {SInt32(x + d), SInt32(y)},
                                    {SInt32(x), SInt32(y + d)}, {SInt32(x - d), SInt32(y)}};
            pv::vectorshapes::Linienzug(ecken, 4, true);
            break;
        }
        default: break;
    }
}

// The characters of the integers from index `ab` on, in the GEM character
// set; its umlauts and sharp s become their Mac Roman codes.
void Gemzeichner::Text(const Gemsatz& s, SInt32 ab, Punkt ort) const {
    static constexpr UInt8 kGem[] = {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0x9E};
    static constexpr UInt8 kMac[] = {0x9F, 0x8A, 0x80, 0x9A, 0x85, 0x86, 0xA7};
    std::string text;
    for (SInt32 k = std::max(ab, 0); k < s.werte && text.size() < 255; ++k) {
        UInt8 c = UInt8(s.i[std::size_t(k)]);
        for (std::size_t j = 0; j < sizeof kGem; ++j)
            if (c == kGem[j]) c = kMac[j];
        text += char(c);
    }
    if (text.empty()) return;
    // Glyphs larger than the image show nothing more of the drawing.
    const SInt32 groesse = std::clamp(z_.zeichenhoehe, 1, std::clamp(std::max(breite_, hoehe_), 12, 2048));
    PenSize(1, 1);
    Prvsetpatblack();
    const RGBColor c = Farbe(z_.textfarbe);
    RGBForeColor(&c);
    Textformatiertausgeben(std::clamp(ort.x, -32767, 32767), std::clamp(ort.y, -32767, 32767), z_.horizontal, 0,
                           z_.winkel, SInt16(groesse), Str255(text));
}

// Generalised drawing primitives (opcode 11): bars, arcs, pies, circles,
// ellipses, rounded rectangles and justified text.
void Gemzeichner::Verallgemeinert(const Gemsatz& s) {
    // Angles in tenths of degrees counter-clockwise from east, as a start
    // clockwise from north and a sweep (negative: counter-clockwise).
    const SInt32 a = s.werte > 0 ? s.i[0] / 10 : 0, e = s.werte > 1 ? s.i[1] / 10 : 0;
    const auto start = short(std::clamp(90 - a, -32767, 32767));
    const auto bogen = short(std::clamp(a - e - 360 + (a < e ? 360 : 0), -32767, 32767));
    const auto box = [&](Punkt m, SInt64 rx, SInt64 ry) {
        rx = std::abs(rx), ry = std::abs(ry);
        return pv::vectorshapes::Rechteck(m.x - rx, m.y - ry, m.x + rx, m.y + ry, true);
    };
    switch (s.sub) {
        case 1:
        case 8:
        case 9: {
            if (s.punkte < 2) return;
            const Punkt p1 = P(s, 0), p2 = P(s, 1);
            const Rect r = pv::vectorshapes::Rechteck(p1.x, p1.y, p2.x, p2.y, true);
            if (s.sub == 1) {
                Flaeche([&](bool rahmen) { rahmen ? FrameRect(&r) : PaintRect(&r); }, true);
            } else if (s.sub == 8) {
                Linienattribute();
                FrameRoundRect(&r, 10, 10);
            } else {
                Flaeche([&](bool rahmen) { rahmen ? FrameRoundRect(&r, 10, 10) : PaintRoundRect(&r, 10, 10); },
                        true);
            }
            return;
        }
        case 2:
        case 3:
        case 6:
        case 7: {
            const bool elliptisch = s.sub >= 6;
            if (s.punkte < (elliptisch ? 2 : 4)) return;
            const Punkt l = L(s, elliptisch ? 1 : 3);
            const Rect r = box(P(s, 0), l.x, elliptisch ? l.y : l.x);
            if (s.sub == 2 || s.sub == 6) {
                Linienattribute();
                FrameArc(&r, start, bogen);
            } else {
                Flaeche([&](bool rahmen) { rahmen ? FrameArc(&r, start, bogen) : PaintArc(&r, start, bogen); }, true);
            }
            return;
        }
        case 4:
        case 5: {
            if (s.punkte < (s.sub == 4 ? 3 : 2)) return;
            const Punkt l = L(s, s.sub == 4 ? 2 : 1);
            const Rect r = box(P(s, 0), l.x, s.sub == 4 ? l.x : l.y);
            Flaeche([&](bool rahmen) { rahmen ? FrameOval(&r) : PaintOval(&r); }, true);
            return;
        }
        case 10:
            if (s.punkte >= 1) Text(s, 2, P(s, 0));
            return;
        default: return;
    }
}

void Gemzeichner::Ausfuehren(const Gemsatz& s) {
    const SInt32 i1 = s.werte > 0 ? s.i[0] : 0;
    switch (s.opcode) {
        case 6: {
            if (s.punkte < 1) return;
            Linienattribute();
            std::vector<Punkt> p(std::size_t(s.punkte));
            for (SInt32 k = 0; k < s.punkte; ++k) p[std::size_t(k)] = P(s, k);
            pv::vectorshapes::Linienzug(p.data(), p.size(), false);
            // The line ends are the ends of the whole line.
            if (p.size() >= 2) {
                if (z_.anfangsstil == 1) Pfeil(p[0], p[1]);
                if (z_.endstil == 1) Pfeil(p[p.size() - 1], p[p.size() - 2]);
            }
            return;
        }
        case 7: {
            PenSize(1, 1);
            Prvsetpatblack();
            const RGBColor c = Farbe(z_.markerfarbe);
            RGBForeColor(&c);
            for (SInt32 k = 0; k < s.punkte; ++k) Marker(P(s, k));
            return;
        }
        case 8:
            if (s.punkte >= 1) Text(s, 0, P(s, 0));
            return;
        case 9: {
            if (s.punkte < 1) return;
            std::vector<Punkt> p(std::size_t(s.punkte));
            for (SInt32 k = 0; k < s.punkte; ++k) p[std::size_t(k)] = P(s, k);
            Flaeche(
                [&](bool rahmen) {
                    if (rahmen) pv::vectorshapes::Linienzug(p.data(), p.size(), true);
                    else pv::vectorshapes::Polygonmalen(p.data(), p.size());
                },
                true);
            return;
        }
        case 11: Verallgemeinert(s); return;
        case 12:
        case 107:
            if (s.werte > 0) z_.zeichenhoehe = pv::vectorshapes::Koordinate(i1 * textmassstab_);
            return;
        case 13:
            if (s.werte > 0) z_.winkel = i1 / 10.0 * 3.14159265358979323846 / 180.0;
            return;
        case 15: z_.linientyp = i1; return;
        case 16: z_.linienbreite = i1 >= 1 && i1 <= 39 ? i1 : 1; return;
        case 17: z_.linienfarbe = Index(i1); return;
        case 18: z_.markertyp = i1; return;
        case 19: z_.markergroesse = std::clamp(i1, 0, 1000); return;
        case 20: z_.markerfarbe = Index(i1); return;
        case 21: {
            if (s.werte < 1 || i1 < 0 || i1 > 255) return;
            const auto schrift = short(pv::prefs::Settings().Charsetconversiontable[i1]);
            Str255 name;
            GetFontName(schrift, name);
            if (name.empty()) Systemfontsetzen();
            else TextFont(schrift);
            return;
        }
        case 22: z_.textfarbe = Index(i1); return;
        case 23: z_.innen = i1; return;
        case 24: z_.stil = i1; return;
        case 25: z_.fuellfarbe = Index(i1); return;
        case 32:
            if (i1 >= 1 && i1 <= 4) PenMode(short(i1 + 7));
            return;
        case 39:
            z_.horizontal = i1;
            return;
        case 104: z_.umriss = i1 == 1; return;
        case 106: {
            Style stil = normal;
            if (i1 & 1) stil |= bold;
            if (i1 & 4) stil |= italic;
            if (i1 & 8) stil |= underline;
            if (i1 & 16) stil |= outline;
            if (i1 & 32) stil |= shadow;
            TextFace(stil);
            return;
        }
        case 108:
            z_.anfangsstil = i1;
            z_.endstil = s.werte > 1 ? s.i[1] : 0;
            return;
        case 112:
            for (std::size_t k = 0; k < 16; ++k) z_.muster[k] = UInt16(SInt32(k) < s.werte ? s.i[k] : 0);
            return;
        case 114: {
            if (s.punkte < 2) return;
            const Punkt p1 = P(s, 0), p2 = P(s, 1);
            const Rect r = pv::vectorshapes::Rechteck(p1.x, p1.y, p2.x, p2.y, true);
            Flaeche([&](bool rahmen) { rahmen ? FrameRect(&r) : PaintRect(&r); }, false);
            return;
        }
        case 129: {
            // Clipping on (integer 1 not 0) to the rectangle, in either
            // order of its corners, or off.
            Rect r{};
            if (s.werte > 0 && i1 == 0) {
                SetRect(&r, 0, 0, short(breite_), short(hoehe_));
            } else if (s.punkte >= 2) {
                const Punkt p1 = P(s, 0), p2 = P(s, 1);
                r = pv::vectorshapes::Rechteck(p1.x, p1.y, SInt64(p2.x) + 1, SInt64(p2.y) + 1, true);
            } else {
                return;
            }
            ClipRect(&r);
            return;
        }
        case 138: {
            if (s.werte != 3) return;
            const RGBColor c = Gemfarbe(s.i[0], s.i[1], s.i[2]);
            z_.fuellfarbe = -1;
            z_.fuellrgb = c;
            for (SInt32 k = 0; k < farben_.Eintraege(); ++k)
                if (Gemgleich(farben_.palette[std::size_t(k)], c)) z_.fuellfarbe = k;
            return;
        }
        default: return;
    }
}

}  // namespace

void Drehen_xy_nach_xxyy(double x, double y, double sinus, double cosinus, double& xx, double& yy) {
    xx = x * cosinus - y * sinus;
    yy = x * sinus + y * cosinus;
}

Boolean Gemauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < kGemkopfmindestens) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (Gemwort(d, 0) != -1) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "GEM")) return false;
    const SInt32 flagge = Gemwort(d, 6);
    const SInt32 minx = Gemwort(d, 8), maxx = Gemwort(d, 12);
    SInt32 miny = Gemwort(d, 10);
    const SInt32 maxy = Gemwort(d, 14);
    SInt32 breite = maxx - minx, hoehe = maxy - miny;
    if (hoehe < 0 && miny > 0) {
        hoehe = -hoehe;
        miny = 0;
    }
    if (breite < 1 || hoehe < 1 || (flagge != 0 && flagge != 2)) return false;
    Zaehler_starten(bild);

    // Scaled down, keeping the proportions, so that the image with its
    // margins stays within the widest and the highest import.
    const Parameterrec& p = pv::prefs::Settings();
    const SInt32 maxbreite = p.Openmaximummetafileimportsize, maxhoehe = p.Openmetafilemaxy;
    double massstab = 1.0, textmassstab = 1.0;
    const bool zubreit = maxbreite > 2 * kGemrand && breite > maxbreite - 2 * kGemrand;
    const bool zuhoch = maxhoehe > 2 * kGemrand && hoehe > maxhoehe - 2 * kGemrand;
    if (zubreit || zuhoch) {
        if (zubreit) massstab = double(maxbreite - 2 * kGemrand) / breite;
        if (zuhoch) massstab = std::min(massstab, double(maxhoehe - 2 * kGemrand) / hoehe);
        breite = std::max<SInt32>(1, SInt32(std::lround(breite * massstab)));
        hoehe = std::max<SInt32>(1, SInt32(std::lround(hoehe * massstab)));
        textmassstab = maxbreite / 800.0;
    }
    breite += 2 * kGemrand;
    hoehe += 2 * kGemrand;

    Infotitelausgebennr(prozent, kStrgemfarben);
    const Gemfarben farben = Gemfarbensammeln(d, laenge);
    const SInt16 tiefe = Bitspropixelausfarbenbestimmen(farben.anzahl);

    Infotitelausgebennr(prozent, kStrgemzeichnen);
    Prozentbalkenzeichnen(prozent, true);
    Stringholen(kStrgemformat, bild->Formatname);
    if ((SInt64(breite) * tiefe) % 8 != 0) breite = (breite + 7) / 8 * 8;
    {
        pv::vectorshapes::Zeichenflaeche flaeche(bild, farben.palette.data(), breite, hoehe, tiefe, modus);
        if (!flaeche.Gemacht()) return false;
        Gemzeichner zeichner(farben, breite, hoehe, massstab, textmassstab, minx, miny);
        const SInt64 gesamt = std::max<SInt64>(farben.ende, 1);
        SInt32 gezeigt = 0;
        Gemsatz s;
        for (SInt64 o = kGemkopf; Gemsatzlesen(d, laenge, o, s); o = s.weiter) {
            zeichner.Ausfuehren(s);
            pv::vectorshapes::Fortschritt(prozent, bild->Bildgworld, s.weiter, gesamt, gezeigt);
        }
    }
    bild->Formatcode = FourCC("GEM-");
    Zaehler_stoppen(bild);
    return true;
}
