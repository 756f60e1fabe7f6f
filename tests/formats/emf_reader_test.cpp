// Enhanced metafiles: one row per record kind, assembled from the published
// record layouts and judged by their known geometry (colours at chosen
// points, the box a colour covers); a drawing exported by fig2dev judged
// the same way against the coordinates of the FIG file it came from; and
// damaged files (short, cut, wrong sizes and counts) that end safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "formats/vector/VectorReaders.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace {

using Bytes = std::vector<UInt8>;

void EmfW32(Bytes& d, SInt64 v) {
    for (int i = 0; i < 4; ++i) d.push_back(UInt8(UInt64(v) >> (8 * i)));
}
void EmfW16(Bytes& d, SInt32 v) {
    d.push_back(UInt8(v));
    d.push_back(UInt8(UInt32(v) >> 8));
}
SInt64 EmfFarbe(UInt8 r, UInt8 g, UInt8 b) { return r | g << 8 | SInt64(b) << 16; }
constexpr SInt64 kEmfStock = 0x80000000LL;

// An enhanced metafile: a header whose frame and reference device make one
// logical unit one pixel (10 pixels per millimetre, the frame in 0.01 mm),
// then the records.
struct EmfBau {
    Bytes records;
    SInt64 anzahl = 0;
    // A record of 32-bit values and raw bytes after them (padded to 4).
    EmfBau& R(UInt32 typ, std::vector<SInt64> werte = {}, Bytes roh = {}) {
        Bytes b;
        for (SInt64 v : werte) EmfW32(b, v);
        b.insert(b.end(), roh.begin(), roh.end());
        while (b.size() % 4) b.push_back(0);
        EmfW32(records, typ);
        EmfW32(records, SInt64(8 + b.size()));
        records.insert(records.end(), b.begin(), b.end());
        ++anzahl;
        return *this;
    }
    EmfBau& Stift(SInt64 i, SInt64 stil, SInt64 breite, SInt64 farbe) { return R(38, {i, stil, breite, 0, farbe}); }
    EmfBau& Pinsel(SInt64 i, SInt64 stil, SInt64 farbe) { return R(39, {i, stil, farbe, 0}); }
    EmfBau& Waehlen(SInt64 i) { return R(37, {i}); }
    EmfBau& Rechteck(SInt64 l, SInt64 t, SInt64 r, SInt64 b) { return R(43, {l, t, r, b}); }
    // Points of 16 bits after the bounds and the count.
    EmfBau& Punkte16(UInt32 typ, std::vector<SInt32> xy) {
        Bytes roh;
        for (SInt32 v : xy) EmfW16(roh, v);
        return R(typ, {0, 0, 0, 0, SInt64(xy.size() / 2)}, roh);
    }
    EmfBau& Text(SInt64 x, SInt64 y, const std::string& s) {
        Bytes roh;
        for (char c : s) EmfW16(roh, UInt8(c));
        // bounds, graphics mode, two scales, reference, count, offset of
        // the text (76 bytes into the record), options, rectangle, spacing.
        return R(84, {0, 0, 0, 0, 1, 0, 0, x, y, SInt64(s.size()), 76, 0, 0, 0, 0, 0, 0}, roh);
    }
    Bytes Datei(SInt64 seite = 100, bool ende = true) const {
        Bytes body = records;
        if (ende) {
            EmfW32(body, 14);
            EmfW32(body, 20);
            EmfW32(body, 0);
            EmfW32(body, 16);
            EmfW32(body, 20);
        }
        Bytes d;
        EmfW32(d, 1);
        EmfW32(d, 88);
        for (SInt64 v : {SInt64(0), SInt64(0), seite - 1, seite - 1}) EmfW32(d, v);
        for (SInt64 v : {SInt64(0), SInt64(0), (seite - 1) * 10, (seite - 1) * 10}) EmfW32(d, v);
        EmfW32(d, 0x464D4520);
        EmfW32(d, 0x10000);
        EmfW32(d, SInt64(88 + body.size()));
        EmfW32(d, anzahl + 2);
        EmfW16(d, 16);
        EmfW16(d, 0);
        for (SInt64 v : {0, 0, 0, 1000, 1000, 100, 100}) EmfW32(d, v);
        d.insert(d.end(), body.begin(), body.end());
        return d;
    }
};

// STRETCHDIBITS of a 2 x 2 picture of 24 bits (rows bottom up: blue,
// green; then red, yellow) into the rectangle at (x, y).
Bytes EmfBitmapRecord(SInt64 x, SInt64 y, SInt64 b, SInt64 h) {
    Bytes roh;
    for (SInt64 v : {SInt64(40), SInt64(2), SInt64(2)}) EmfW32(roh, v);
    EmfW16(roh, 1);
    EmfW16(roh, 24);
    for (int i = 0; i < 6; ++i) EmfW32(roh, 0);
    const UInt8 zeilen[2][8] = {{255, 0, 0, 0, 255, 0, 0, 0}, {0, 0, 255, 0, 255, 255, 0, 0}};  // B, G, R
    for (const auto& z : zeilen) roh.insert(roh.end(), z, z + 8);
    Bytes r;
    // bounds, destination, source, offsets and sizes of header and bits,
    // usage, raster operation, destination size
    for (SInt64 v : {SInt64(0), SInt64(0), SInt64(0), SInt64(0), x, y, SInt64(0), SInt64(0), SInt64(2), SInt64(2),
                     SInt64(80), SInt64(40), SInt64(120), SInt64(16), SInt64(0), SInt64(0xCC0020), b, h})
        EmfW32(r, v);
    r.insert(r.end(), roh.begin(), roh.end());
    return r;
}

struct EmfPunkt {
    int x, y;
    std::array<int, 3> farbe;
};
// The box of the pixels near `farbe`, expected within `toleranz`.
struct EmfKasten {
    std::array<int, 3> farbe;
    int l, t, r, b;
    int toleranz = 2;
};

class EmfReader : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        G_origingParameterPtr->Openmaximummetafileimportsize = 4000;
        G_origingParameterPtr->Openmetafilemaxy = 4000;
        G_origingParameterPtr->Openmetafilefontscale = 0x10000;
    }
    Bildrec* Lesen(Bytes d, bool& ok, const std::string& name = "bild.emf", SInt32 maxb = 0, SInt32 maxh = 0) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Behalten(b);
        bool gemeldet = false;
        ok = Wmfauspacken(b, reinterpret_cast<Ptr>(d.data()), SInt32(d.size()), Str255(name), 1, nullptr, maxb > 0,
                          maxb, maxh, gemeldet);
        return b;
    }
    static std::array<int, 3> Pixel(const std::vector<UInt8>& rgba, const Bildrec* b, int x, int y) {
        const std::size_t i = (std::size_t(y) * std::size_t(b->Bildbreite) + std::size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    static bool Nahe(const std::array<int, 3>& a, const std::array<int, 3>& b, int fuzz = 60) {
        return std::abs(a[0] - b[0]) <= fuzz && std::abs(a[1] - b[1]) <= fuzz && std::abs(a[2] - b[2]) <= fuzz;
    }
    // The box of the pixels of a colour; l > r when there are none.
    static std::array<int, 4> Kasten(const std::vector<UInt8>& rgba, const Bildrec* b, std::array<int, 3> farbe) {
        std::array<int, 4> k{b->Bildbreite, b->Bildhoehe, -1, -1};
        for (int y = 0; y < b->Bildhoehe; ++y)
            for (int x = 0; x < b->Bildbreite; ++x)
                if (Nahe(Pixel(rgba, b, x, y), farbe)) {
                    k[0] = std::min(k[0], x);
                    k[1] = std::min(k[1], y);
                    k[2] = std::max(k[2], x);
                    k[3] = std::max(k[3], y);
                }
        return k;
    }
    void Pruefen(const Bildrec* b, const std::vector<EmfPunkt>& punkte, const std::vector<EmfKasten>& kaesten) {
        const std::vector<UInt8> rgba = pvtest::Rgbapixel(b);
        for (const EmfPunkt& p : punkte) {
            const auto f = Pixel(rgba, b, p.x, p.y);
            EXPECT_TRUE(Nahe(f, p.farbe)) << "at " << p.x << "," << p.y << ": " << f[0] << " " << f[1] << " "
                                          << f[2];
        }
        for (const EmfKasten& k : kaesten) {
            const auto g = Kasten(rgba, b, k.farbe);
            EXPECT_NEAR(g[0], k.l, k.toleranz) << "left";
            EXPECT_NEAR(g[1], k.t, k.toleranz) << "top";
            EXPECT_NEAR(g[2], k.r, k.toleranz) << "right";
            EXPECT_NEAR(g[3], k.b, k.toleranz) << "bottom";
        }
    }
};

constexpr std::array<int, 3> kEmfWeiss{255, 255, 255}, kEmfSchwarz{0, 0, 0}, kEmfRot{255, 0, 0},
    kEmfGruen{0, 255, 0}, kEmfBlau{0, 0, 255}, kEmfGelb{255, 255, 0};

// One row per record kind: the records, then the colours expected at
// points and the boxes the colours cover (one logical unit is one pixel of
// the 100 x 100 picture).
TEST_F(EmfReader, RecordKindsDrawTheirGeometry) {
    struct Fall {
        const char* name;
        EmfBau bau;
        std::vector<EmfPunkt> punkte;
        std::vector<EmfKasten> kaesten;
    };
    std::vector<Fall> faelle;
    const SInt64 nullstift = kEmfStock | 8;
    {
        EmfBau e;  // RECTANGLE: filled with the brush, outlined with the pen
        e.Stift(1, 0, 1, EmfFarbe(0, 0, 0)).Pinsel(2, 0, EmfFarbe(255, 0, 0)).Waehlen(1).Waehlen(2);
        e.Rechteck(20, 20, 80, 60);
        faelle.push_back({"rectangle", e, {{50, 40, kEmfRot}, {20, 40, kEmfSchwarz}, {50, 20, kEmfSchwarz},
                                           {10, 10, kEmfWeiss}, {50, 70, kEmfWeiss}},
                          {{kEmfRot, 21, 21, 79, 59}}});
    }
    {
        EmfBau e;  // POLYGON with 32-bit points, no outline (stock null pen)
        e.Pinsel(1, 0, EmfFarbe(0, 255, 0)).Waehlen(1).Waehlen(nullstift);
        e.R(3, {0, 0, 0, 0, 3, 10, 10, 90, 10, 50, 90});
        faelle.push_back({"polygon", e, {{50, 30, kEmfGruen}, {15, 80, kEmfWeiss}, {85, 80, kEmfWeiss}},
                          {{kEmfGruen, 10, 10, 90, 90}}});
    }
    {
        EmfBau e;  // POLYGON16 with the pen's outline over the fill
        e.Stift(1, 0, 3, EmfFarbe(0, 0, 255)).Pinsel(2, 0, EmfFarbe(255, 255, 0)).Waehlen(1).Waehlen(2);
        e.Punkte16(86, {20, 20, 80, 20, 80, 80, 20, 80});
        faelle.push_back({"polygon16", e, {{50, 50, kEmfGelb}, {20, 50, kEmfBlau}, {80, 50, kEmfBlau}},
                          {{kEmfBlau, 19, 19, 81, 81}}});
    }
    {
        EmfBau e;  // POLYLINE16, MOVETOEX and LINETO
        e.Stift(1, 0, 1, EmfFarbe(0, 0, 255)).Waehlen(1);
        e.Punkte16(87, {10, 10, 90, 10, 90, 90});
        e.R(27, {10, 50}).R(54, {60, 50});
        faelle.push_back({"polyline16 and lines", e,
                          {{50, 10, kEmfBlau}, {90, 50, kEmfBlau}, {30, 50, kEmfBlau}, {70, 50, kEmfWeiss},
                           {50, 70, kEmfWeiss}},
                          {{kEmfBlau, 10, 10, 90, 90, 1}}});
    }
    {
        EmfBau e;  // POLYBEZIER16: the curve's top lies at y 30, not at the control points' 20
        e.Stift(1, 0, 3, EmfFarbe(0, 0, 0)).Waehlen(1);
        e.Punkte16(85, {10, 60, 10, 20, 90, 20, 90, 60});
        faelle.push_back({"polybezier16", e, {{50, 30, kEmfSchwarz}, {50, 24, kEmfWeiss}, {50, 45, kEmfWeiss}},
                          {{kEmfSchwarz, 9, 29, 91, 61}}});
    }
    {
        EmfBau e;  // ELLIPSE
        e.Pinsel(1, 0, EmfFarbe(0, 0, 255)).Waehlen(1).Waehlen(nullstift);
        e.R(42, {20, 30, 80, 70});
        faelle.push_back({"ellipse", e, {{50, 50, kEmfBlau}, {22, 32, kEmfWeiss}, {78, 68, kEmfWeiss}},
                          {{kEmfBlau, 20, 30, 80, 70}}});
    }
    {
        EmfBau e;  // ROUNDRECT with corners of 40 x 40
        e.Pinsel(1, 0, EmfFarbe(255, 0, 0)).Waehlen(1).Waehlen(nullstift);
        e.R(44, {10, 10, 90, 90, 40, 40});
        faelle.push_back({"roundrect", e, {{50, 50, kEmfRot}, {12, 12, kEmfWeiss}, {50, 11, kEmfRot}},
                          {{kEmfRot, 10, 10, 90, 90}}});
    }
    {
        EmfBau e;  // PIE from the right radial counter-clockwise to the top one
        e.Pinsel(1, 0, EmfFarbe(0, 255, 0)).Waehlen(1).Waehlen(nullstift);
        e.R(47, {10, 10, 90, 90, 90, 50, 50, 10});
        faelle.push_back({"pie", e, {{70, 30, kEmfGruen}, {30, 30, kEmfWeiss}, {70, 70, kEmfWeiss}},
                          {{kEmfGruen, 50, 10, 90, 50}}});
    }
    {
        EmfBau e;  // STRETCHDIBITS of a 2 x 2 bitmap stretched to 60 x 60
        e.R(81, {}, EmfBitmapRecord(20, 20, 60, 60));
        faelle.push_back({"stretchdibits", e,
                          {{35, 35, kEmfRot}, {65, 35, kEmfGelb}, {35, 65, kEmfBlau}, {65, 65, kEmfGruen},
                           {10, 10, kEmfWeiss}, {85, 85, kEmfWeiss}},
                          {{kEmfRot, 20, 20, 49, 49, 1}, {kEmfGruen, 50, 50, 79, 79, 1}}});
    }
    {
        EmfBau e;  // BITBLT without a bitmap: the brush paints the rectangle
        e.Pinsel(1, 0, EmfFarbe(0, 255, 0)).Waehlen(1);
        std::vector<SInt64> w{0, 0, 0, 0, 10, 10, 30, 30, 0xF00021, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        e.R(76, w);
        faelle.push_back({"bitblt pattern", e, {{25, 25, kEmfGruen}, {45, 45, kEmfWeiss}},
                          {{kEmfGruen, 10, 10, 39, 39, 1}}});
    }
    {
        EmfBau e;  // EXTTEXTOUTW on its baseline in the text colour
        Bytes schrift;
        for (SInt64 v : {SInt64(-40), SInt64(0), SInt64(0), SInt64(0), SInt64(700)}) EmfW32(schrift, v);
        schrift.insert(schrift.end(), 8, 0);
        for (char c : std::string("DejaVu Sans")) EmfW16(schrift, c);
        schrift.resize(20 + 8 + 64, 0);
        e.R(82, {1}, schrift).Waehlen(1);
        e.R(22, {24}).R(24, {EmfFarbe(255, 0, 0)});
        e.Text(10, 60, "HH");
        faelle.push_back({"exttextoutw", e, {{5, 40, kEmfWeiss}, {50, 80, kEmfWeiss}}, {}});
    }
    {
        EmfBau e;  // SAVEDC and RESTOREDC bring back the brush
        e.Pinsel(1, 0, EmfFarbe(255, 0, 0)).Pinsel(2, 0, EmfFarbe(0, 0, 255)).Waehlen(1).Waehlen(nullstift);
        e.R(33).Waehlen(2).R(34, {-1});
        e.Rechteck(10, 10, 50, 50);
        faelle.push_back({"savedc restoredc", e, {{30, 30, kEmfRot}}, {}});
    }
    {
        EmfBau e;  // the anisotropic map mode: window 200 units on a viewport of 100 pixels
        e.R(17, {8}).R(10, {100, 100}).R(9, {200, 200}).R(12, {0, 0}).R(11, {100, 100});
        e.Pinsel(1, 0, EmfFarbe(0, 255, 0)).Waehlen(1).Waehlen(nullstift);
        e.Rechteck(120, 120, 260, 260);
        faelle.push_back({"map mode", e, {{45, 45, kEmfGruen}, {5, 5, kEmfWeiss}, {88, 88, kEmfWeiss}},
                          {{kEmfGruen, 10, 10, 80, 80}}});
    }
    {
        EmfBau e;  // stock objects: black brush, no pen; DELETEOBJECT of an unused slot
        e.Waehlen(kEmfStock | 4).Waehlen(nullstift).R(40, {5});
        e.Rechteck(10, 10, 50, 50);
        faelle.push_back({"stock objects", e, {{30, 30, kEmfSchwarz}, {60, 60, kEmfWeiss}}, {}});
    }
    for (Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        bool ok = false;
        Bildrec* b = Lesen(f.bau.Datei(), ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(b->Bildbreite, 100);
        ASSERT_EQ(b->Bildhoehe, 100);
        Pruefen(b, f.punkte, f.kaesten);
        if (std::string(f.name) == "exttextoutw") {
            // Red glyphs stand on the baseline at y 60 from x 10 on.
            const std::vector<UInt8> rgba = pvtest::Rgbapixel(b);
            const auto k = Kasten(rgba, b, kEmfRot);
            EXPECT_NEAR(k[0], 12, 4);
            EXPECT_NEAR(k[3], 59, 2);
            EXPECT_GT(k[2], 40);
            EXPECT_LT(k[1], 40);
            EXPECT_GT(k[1], 20);
        }
    }
}

// A drawing exported by fig2dev (a box, a filled polygon, a line and a
// text) lands where its FIG coordinates say: the exporter writes them as
// logical units of its 1200-per-inch reference device.
TEST_F(EmfReader, Fig2devExportMatchesItsCoordinates) {
    if (!pvtool::Vorhanden("/usr/bin/fig2dev")) GTEST_SKIP() << "fig2dev missing";
    const std::string fig = Pfad("zeichnung.fig"), emf = Pfad("zeichnung.emf");
    const std::string text =
        "#FIG 3.2\nLandscape\nCenter\nMetric\nA4\n100.00\nSingle\n-2\n1200 2\n"
        "2 2 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 5\n\t 600 600 2400 600 2400 1800 600 1800 600 600\n"
        "2 3 0 1 0 4 50 -1 20 0.000 0 0 -1 0 0 4\n\t 3000 600 4200 600 3600 1800 3000 600\n"
        "2 1 0 2 1 7 50 -1 -1 0.000 0 0 -1 0 0 2\n\t 600 2400 4200 2400\n"
        "4 0 0 50 -1 0 24 0.0000 4 270 1200 600 3000 Hello\\001\n";
    pvtool::Schreiben(fig, Bytes(text.begin(), text.end()));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/fig2dev", "-L", "emf", fig, emf}));
    const Bytes d = pvtool::Lesen(emf);
    ASSERT_GT(d.size(), 88u);
    // The picture's origin and scale from the header's frame and device.
    auto s32 = [&](std::size_t o) { return SInt32(d[o] | d[o + 1] << 8 | d[o + 2] << 16 | UInt32(d[o + 3]) << 24); };
    const double pxmm = double(s32(72)) / s32(80);
    const double links = std::round(s32(24) * pxmm / 100), oben = std::round(s32(28) * pxmm / 100);
    const double breite = std::round((s32(32) - s32(24)) * pxmm / 100) + 1;
    bool ok = false;
    Bildrec* b = Lesen(d, ok, "zeichnung.emf", 800, 800);
    ASSERT_TRUE(ok);
    const double m = b->Bildbreite / breite;
    EXPECT_EQ(b->Bildbreite, 800);
    auto X = [&](double x) { return int(std::lround((x - links) * m)); };
    auto Y = [&](double y) { return int(std::lround((y - oben) * m)); };
    Pruefen(b,
            {{X(1500), Y(1200), kEmfWeiss},             // inside the hollow box
             {X(600), Y(1200), kEmfSchwarz},            // its left side
             {X(1500), Y(1800), kEmfSchwarz},           // its bottom
             {X(3600), Y(1000), kEmfRot},               // the filled polygon (FIG colour 4)
             {X(3100), Y(1500), kEmfWeiss},             // beside its slanted side
             {X(3600), Y(1800) - 2, kEmfSchwarz},       // its outline at the tip
             {X(2400), Y(2400), kEmfBlau},              // the line (FIG colour 1)
             {X(2400), Y(2200), kEmfWeiss}},
            // The polygon's black outline (3 pixels) covers the tip of its
            // fill: the box of the red pixels ends a few pixels above it.
            {{kEmfRot, X(3000), Y(600), X(4200), Y(1800), 7}, {kEmfBlau, X(600), Y(2400), X(4200), Y(2400), 3}});
    // The text: black glyphs standing on the baseline at y 3000 from x 600.
    const std::vector<UInt8> rgba = pvtest::Rgbapixel(b);
    int schwarz = 0, daneben = 0;
    for (int y = Y(2500); y < b->Bildhoehe; ++y)
        for (int x = 0; x < b->Bildbreite; ++x)
            if (Nahe(Pixel(rgba, b, x, y), kEmfSchwarz, 100)) {
                const bool innen = x >= X(600) - 2 && x <= X(2400) && y >= Y(2650) && y <= Y(3000) + 1;
                (innen ? schwarz : daneben)++;
            }
    EXPECT_GT(schwarz, 100);
    EXPECT_EQ(daneben, 0);
}

// ---- World transforms and paths, judged by librsvg

SInt64 EmfFloat(float f) {
    UInt32 u = 0;
    std::memcpy(&u, &f, sizeof u);
    return SInt64(u);
}

// The share of the strongly coloured pixels of `a` that have a pixel of
// nearly the same colour in `b` within `radius` pixels; 0 when `a` has none.
double EmfDeckung(const pvtest::Rgbabild& a, const pvtest::Rgbabild& b, int radius) {
    const auto farbig = [](const UInt8* p) {
        const int hell = std::max({p[0], p[1], p[2]}), dunkel = std::min({p[0], p[1], p[2]});
        return hell - dunkel > 150 || hell < 60;
    };
    std::int64_t gesamt = 0, gefunden = 0;
    for (SInt32 y = 0; y < a.hoehe; ++y)
        for (SInt32 x = 0; x < a.breite; ++x) {
            const UInt8* p = &a.rgba[4 * (std::size_t(y) * std::size_t(a.breite) + std::size_t(x))];
            if (!farbig(p)) continue;
            ++gesamt;
            bool da = false;
            for (int v = -radius; v <= radius && !da; ++v)
                for (int u = -radius; u <= radius && !da; ++u) {
                    const SInt32 X = x + u, Y = y + v;
                    if (X < 0 || Y < 0 || X >= b.breite || Y >= b.hoehe) continue;
                    const UInt8* q = &b.rgba[4 * (std::size_t(Y) * std::size_t(b.breite) + std::size_t(X))];
                    da = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 120;
                }
            gefunden += da;
        }
    return gesamt ? double(gefunden) / double(gesamt) : 0;
}

// Drawings that place their shapes with world transforms (set, and
// multiplied on either side), and paths filled, outlined or both, each
// beside the same drawing written as SVG: our picture and rsvg-convert's
// cover the same pixels in the same colours, within a pixel (a drawing
// that comes out blank or unfilled covers none of the judge's).
TEST_F(EmfReader, WorldTransformsAndPathsMatchLibrsvg) {
    if (!pvtool::Vorhanden("/usr/bin/rsvg-convert")) GTEST_SKIP() << "librsvg2-bin is not installed";
    const SInt64 nullstift = kEmfStock | 8;
    const auto welt = [](EmfBau& e, UInt32 typ, float m11, float m12, float m21, float m22, float dx, float dy,
                         SInt64 modus = -1) {
        std::vector<SInt64> w{EmfFloat(m11), EmfFloat(m12), EmfFloat(m21), EmfFloat(m22), EmfFloat(dx), EmfFloat(dy)};
        if (modus >= 0) w.push_back(modus);
        e.R(typ, w);
    };
    // A circle of radius 30 about (50, 50) from four Bézier quarters.
    const double k = 30 * 0.5523;
    const std::vector<SInt32> kreis = {80, SInt32(50 + k), SInt32(50 + k), 80, 50, 80,
                                       SInt32(50 - k), 80, 20, SInt32(50 + k), 20, 50,
                                       20, SInt32(50 - k), SInt32(50 - k), 20, 50, 20,
                                       SInt32(50 + k), 20, 80, SInt32(50 - k), 80, 50};
    std::string kreissvg = "M80 50";
    for (std::size_t i = 0; i < kreis.size(); i += 6) {
        kreissvg += " C";
        for (std::size_t j = 0; j < 6; ++j) kreissvg += " " + std::to_string(kreis[i + j]);
    }
    struct Fall {
        const char* name;
        EmfBau bau;
        std::string svg;  // the body of a 100 x 100 SVG
    };
    std::vector<Fall> faelle;
    {
        EmfBau e;  // POLYGON16 in units of 1/20 pixel, brought down by the world transform
        welt(e, 35, 0.05f, 0, 0, 0.05f, 0, 0);
        e.Pinsel(1, 0, EmfFarbe(255, 0, 0)).Waehlen(1).Waehlen(nullstift);
        e.Punkte16(86, {400, 400, 1600, 400, 1000, 1600});
        faelle.push_back({"scaled polygon16", e, R"(<polygon points="20,20 80,20 50,80" fill="#ff0000"/>)"});
    }
    {
        EmfBau e;  // a rectangle and an ellipse turned by 30 degrees about (50, 50)
        const float c = 0.8660254f, sn = 0.5f;
        welt(e, 36, c, sn, -sn, c, 50, 50, 4);
        e.Pinsel(1, 0, EmfFarbe(0, 0, 255)).Waehlen(1).Waehlen(nullstift);
        e.Rechteck(-30, -10, 30, 10);
        e.Pinsel(2, 0, EmfFarbe(0, 160, 0)).Waehlen(2);
        e.R(42, {-10, 14, 10, 34});
        faelle.push_back({"rotated shapes", e,
                          R"svg(<g transform="matrix(0.8660254 0.5 -0.5 0.8660254 50 50)">)svg"
                          R"(<rect x="-30" y="-10" width="60" height="20" fill="#0000ff"/>)"
                          R"(<ellipse cx="0" cy="24" rx="10" ry="10" fill="#00a000"/></g>)"});
    }
    {
        EmfBau e;  // a shift, then a scale multiplied on the left (applied first); SAVEDC keeps it
        welt(e, 35, 1, 0, 0, 1, 30, 0);
        welt(e, 36, 2, 0, 0, 2, 0, 0, 2);
        e.Pinsel(1, 0, EmfFarbe(255, 0, 0)).Waehlen(1).Waehlen(nullstift);
        e.R(33);
        welt(e, 36, 0, 0, 0, 0, 0, 0, 1);
        e.R(34, {-1});
        e.Punkte16(86, {0, 10, 20, 10, 20, 40, 0, 40});
        // multiplied on the right (applied after): a further shift of 5 pixels down
        welt(e, 36, 1, 0, 0, 1, 0, 5, 3);
        e.Pinsel(2, 0, EmfFarbe(0, 0, 255)).Waehlen(2);
        e.Rechteck(-10, 40, 10, 44);
        faelle.push_back({"multiplied transforms", e,
                          R"(<polygon points="30,20 70,20 70,80 30,80" fill="#ff0000"/>)"
                          R"(<rect x="10" y="85" width="40" height="8" fill="#0000ff"/>)"});
    }
    {
        EmfBau e;  // a circle of Bézier curves in a path, filled: red inside, no outline
        e.Stift(1, 0, 1, EmfFarbe(0, 0, 0)).Pinsel(2, 0, EmfFarbe(255, 0, 0)).Waehlen(1).Waehlen(2);
        e.R(59).R(27, {80, 50}).Punkte16(88, kreis).R(61).R(60).R(62, {0, 0, 99, 99});
        faelle.push_back({"filled path", e, R"(<path d=")" + kreissvg + R"( Z" fill="#ff0000"/>)"});
    }
    {
        EmfBau e;  // a triangle of lines and a rectangle in one path, filled and outlined
        e.Stift(1, 0, 3, EmfFarbe(0, 0, 255)).Pinsel(2, 0, EmfFarbe(0, 200, 0)).Waehlen(1).Waehlen(2);
        e.R(59).R(27, {10, 90}).R(54, {40, 90}).R(54, {25, 60}).R(61);
        e.Rechteck(55, 20, 90, 50).R(60).R(63, {0, 0, 99, 99});
        faelle.push_back({"stroked and filled path", e,
                          R"(<g fill="#00c800" stroke="#0000ff" stroke-width="3">)"
                          R"(<polygon points="10,90 40,90 25,60"/><rect x="55" y="20" width="35" height="30"/></g>)"});
    }
    {
        EmfBau e;  // an open path of lines, outlined only; a path given up draws nothing
        e.Stift(1, 0, 3, EmfFarbe(255, 0, 0)).Pinsel(2, 0, EmfFarbe(0, 0, 255)).Waehlen(1).Waehlen(2);
        e.R(59).R(27, {10, 10}).R(54, {90, 10}).R(54, {90, 90}).R(60).R(64, {0, 0, 99, 99});
        e.R(59).Rechteck(20, 30, 70, 70).R(68);
        faelle.push_back({"stroked path", e,
                          R"(<polyline points="10,10 90,10 90,90" fill="none" stroke="#ff0000" stroke-width="3"/>)"});
    }
    for (Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        bool ok = false;
        Bildrec* b = Lesen(f.bau.Datei(), ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(b->Bildbreite, 100);
        const std::string svg = Pfad("judge.svg"), png = Pfad("judge.png");
        const std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)" + f.svg +
                                 "</svg>";
        pvtool::Schreiben(svg, Bytes(text.begin(), text.end()));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/rsvg-convert", "-b", "white", svg, "-o", png}));
        const pvtest::Rgbabild richter = pvtest::ImageMagickRgba(png, Pfad(""));
        ASSERT_EQ(richter.breite, 100);
        const pvtest::Rgbabild wir{b->Bildbreite, b->Bildhoehe, pvtest::Rgbapixel(b)};
        // Antialiased slanted edges of the judge leave a few half-covered
        // pixels that our crisp edges do not reach.
        EXPECT_GT(EmfDeckung(wir, richter, 1), 0.95);
        EXPECT_GT(EmfDeckung(richter, wir, 1), 0.95);
    }
}

// Damaged files end safely: a bad record size ends the drawing and keeps
// what came before; a count larger than its record, an unknown record and
// a bitmap whose parts lie outside its record are passed over; every cut
// of a real file and random damage to it read without harm.
// A header without a frame: the bounds place the picture (device pixels
// one to one), the top from the bounds' top.
TEST_F(EmfReader, WithoutAFrameTheBoundsPlaceThePicture) {
    EmfBau e;
    e.Pinsel(1, 0, EmfFarbe(255, 0, 0)).Waehlen(1).Waehlen(kEmfStock | 8);
    e.Rechteck(20, 30, 80, 60);
    Bytes d = e.Datei();
    std::fill(d.begin() + 24, d.begin() + 40, 0);  // the frame: nothing
    for (int i = 0; i < 4; ++i) d[std::size_t(12 + i)] = i == 0 ? 10 : 0;  // bounds top 10
    bool ok = false;
    Bildrec* b = Lesen(d, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Bildhoehe, 90);
    Pruefen(b, {{50, 35, kEmfRot}, {50, 15, kEmfWeiss}, {50, 55, kEmfWeiss}}, {});
}

TEST_F(EmfReader, DamagedFilesEndSafely) {
    const SInt64 nullstift = kEmfStock | 8;
    auto rot = [&](EmfBau& e) { e.Pinsel(1, 0, EmfFarbe(255, 0, 0)).Waehlen(1).Waehlen(nullstift); };
    {
        EmfBau e;
        rot(e);
        e.Rechteck(10, 10, 40, 40);
        EmfW32(e.records, 43);
        EmfW32(e.records, 6);  // below a record header
        e.Pinsel(2, 0, EmfFarbe(0, 0, 255)).Waehlen(2).Rechteck(50, 50, 90, 90);
        bool ok = false;
        Bildrec* b = Lesen(e.Datei(), ok);
        ASSERT_TRUE(ok);
        Pruefen(b, {{25, 25, kEmfRot}, {70, 70, kEmfWeiss}}, {});
    }
    for (SInt64 groesse : {SInt64(30), SInt64(1) << 20}) {  // not a multiple of 4; past the file
        EmfBau e;
        rot(e);
        e.Rechteck(10, 10, 40, 40);
        EmfW32(e.records, 43);
        EmfW32(e.records, groesse);
        for (int i = 0; i < 4; ++i) EmfW32(e.records, 60);
        bool ok = false;
        Bildrec* b = Lesen(e.Datei(), ok);
        ASSERT_TRUE(ok);
        Pruefen(b, {{25, 25, kEmfRot}, {60, 60, kEmfWeiss}}, {});
    }
    {
        EmfBau e;
        rot(e);
        e.R(3, {0, 0, 0, 0, 1000, 10, 10, 90, 10, 50, 90});  // 1000 points in a record of 3
        e.R(91, {0, 0, 0, 0, 2, 7, 3, 4});                     // parts whose counts do not sum up
        e.R(200, {1, 2, 3});                                   // unknown
        std::vector<SInt64> w{0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, 40, 4000, 16, 0, 0xCC0020, 50, 50};
        e.R(81, w);                                            // bits outside the record
        e.Rechteck(60, 60, 90, 90);
        bool ok = false;
        Bildrec* b = Lesen(e.Datei(), ok);
        ASSERT_TRUE(ok);
        Pruefen(b, {{50, 20, kEmfWeiss}, {20, 20, kEmfWeiss}, {75, 75, kEmfRot}}, {});
    }
    {
        // A header that names itself larger than the file, and a frame and
        // bounds of nothing.
        Bytes d = EmfBau().Datei();
        Bytes gross = d;
        gross[4] = 0xFC;
        gross[5] = 0xFF;
        bool ok = true;
        Lesen(gross, ok);
        EXPECT_FALSE(ok);
        Bytes leer = d;
        std::fill(leer.begin() + 8, leer.begin() + 40, 0);
        std::fill(leer.begin() + 16, leer.begin() + 24, 0xFF);  // bounds 0, 0, -1, -1
        Lesen(leer, ok);
        EXPECT_FALSE(ok);
    }
    // Cuts and random damage of a file with every record kind.
    EmfBau e;
    e.Stift(1, 0, 3, EmfFarbe(0, 0, 255)).Pinsel(2, 0, EmfFarbe(255, 255, 0)).Waehlen(1).Waehlen(2);
    e.Punkte16(86, {20, 20, 80, 20, 80, 80}).Punkte16(85, {10, 60, 10, 20, 90, 20, 90, 60});
    e.R(42, {20, 30, 80, 70}).R(47, {10, 10, 90, 90, 90, 50, 50, 10}).R(81, {}, EmfBitmapRecord(20, 20, 60, 60));
    e.R(33).R(17, {8}).R(9, {200, 200}).R(11, {100, 100}).R(34, {-1}).Text(10, 60, "Hi");
    const Bytes ganz = e.Datei();
    for (std::size_t n = 88; n < ganz.size(); n += 4) {
        bool ok = false;
        Lesen(Bytes(ganz.begin(), ganz.begin() + SInt64(n)), ok);
    }
    std::mt19937 zufall(84);
    for (int runde = 0; runde < 200; ++runde) {
        Bytes d = ganz;
        for (int k = 0; k < 6; ++k) d[88 + zufall() % (d.size() - 88)] = UInt8(zufall());
        bool ok = false;
        Lesen(d, ok);
    }
}

}  // namespace
