// GEM metafiles built here as little-endian words: the image size from the
// extent and the import limits, the depth from the colours defined, shapes
// drawn where their vertices say, and damaged files.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/drawn_pixels.h"
#include "formats/vector/GemMetafile.h"
#include "formats/vector/VectorReaders.h"

namespace {

using Bytes = std::vector<UInt8>;

struct Gemdatei {
    Bytes d;
    void Wort(SInt32 v) {
        d.push_back(UInt8(v));
        d.push_back(UInt8(UInt32(v) >> 8));
    }
    Gemdatei(SInt32 minx, SInt32 miny, SInt32 maxx, SInt32 maxy, SInt32 flagge = 0) {
        for (SInt32 w : {-1, 24, 101, flagge, minx, miny, maxx, maxy}) Wort(w);
        d.resize(48, 0);
    }
    // A record: vertices as x, y pairs, then the integers.
    Gemdatei& Satz(SInt32 opcode, std::initializer_list<SInt32> xy, std::initializer_list<SInt32> werte = {},
                   SInt32 sub = 0) {
        for (SInt32 w : {opcode, SInt32(xy.size() / 2), SInt32(werte.size()), sub}) Wort(w);
        for (SInt32 w : xy) Wort(w);
        for (SInt32 w : werte) Wort(w);
        return *this;
    }
    Gemdatei& Ende() {
        Wort(-1);
        return *this;
    }
};

// The import limits for one test; the preferences come back afterwards.
class GemMetafile : public pvtest::Gesichertevorgaben {
protected:
    void SetUp() override { Grenzen(1024, 1024); }
    static void Grenzen(SInt32 breite, SInt32 hoehe) {
        G_origingParameterPtr->Openmaximummetafileimportsize = breite;
        G_origingParameterPtr->Openmetafilemaxy = hoehe;
    }
};

struct Gelesen : pvtest::Gezeichnet {
    explicit Gelesen(const Bytes& datei, const char* name = "chart.gem")
        : Gezeichnet(datei, [name](Bildrec* bild, Ptr d, SInt32 laenge) {
              return Gemauspacken(bild, d, laenge, Str255(name), 1, nullptr);
          }) {}
};

constexpr UInt32 kWeiss = 0xFFFFFF, kSchwarz = 0, kRot = 0xFF0000;

TEST_F(GemMetafile, RectangleLineAndPalette) {
    Gemdatei g(0, 0, 100, 50);
    g.Satz(14, {}, {2, 1000, 0, 0});        // colour 2 red
    g.Satz(25, {}, {2}).Satz(23, {}, {1});  // solid red fill
    g.Satz(114, {30, 20, 10, 10});          // corners in either order
    g.Satz(6, {50, 40, 90, 40});            // a black line
    // A user pattern of 16 x 16 pixels: the left half of every tile set.
    g.Satz(112, {}, {-256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256});
    g.Satz(23, {}, {4}).Satz(114, {0, 30, 40, 50});
    g.Ende();
    Gelesen r(g.d, "CHART.Gem");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildbreite, 104);  // the extent and a margin of 2
    EXPECT_EQ(r.bild->Bildhoehe, 54);
    EXPECT_EQ(r.bild->Bildtiefe, 2);  // three colours
    EXPECT_EQ(r.bild->Formatcode, FourCC("GEM-"));
    // The rectangle covers (12, 12) up to (32, 22), without a frame; the
    // line runs from (52, 42) to (92, 42), one pixel thick.
    r.Erwarten({{12, 12, kRot}, {31, 21, kRot}, {32, 21, kWeiss}, {11, 15, kWeiss},
                {52, 42, kSchwarz}, {92, 42, kSchwarz}, {93, 42, kWeiss}, {70, 43, kWeiss}});
    // The pattern rectangle (2, 32)-(42, 52): red where the tile's bit is
    // set, palette entry 0 elsewhere.
    for (SInt32 x : {2, 7, 16, 23, 39}) EXPECT_EQ(r.Farbe(x, 40), kRot) << x;
    for (SInt32 x : {8, 15, 24, 31}) EXPECT_EQ(r.Farbe(x, 45), kWeiss) << x;
    EXPECT_EQ(r.Farbe(44, 40), kWeiss);
}

TEST_F(GemMetafile, DepthFollowsTheColours) {
    // No colour records: black on white at one bit, indices clamped.
    Gemdatei schwarz(0, 0, 60, 20);
    schwarz.Satz(25, {}, {7}).Satz(114, {0, 0, 10, 10}).Ende();
    Gelesen a(schwarz.d);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.bild->Bildtiefe, 1);
    EXPECT_EQ(a.bild->Bildbreite, 64);  // a width of whole bytes at one bit
    EXPECT_EQ(a.Farbe(5, 5), kSchwarz);

    // Indices 0 to 16: 17 colours, 8 bits.
    Gemdatei siebzehn(0, 0, 20, 20);
    for (SInt32 i = 0; i <= 16; ++i) siebzehn.Satz(14, {}, {i, i * 50, 0, 0});
    Gelesen b(siebzehn.Ende().d);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.bild->Bildtiefe, 8);

    // More colours by value than a palette holds: 32 bits, each exact.
    Gemdatei viele(0, 0, 400, 20);
    for (SInt32 i = 0; i < 300; ++i) viele.Satz(138, {}, {i % 20 * 50, i / 20 * 50, 0});
    viele.Satz(138, {}, {1000, 1000, 0}).Satz(114, {100, 5, 110, 15});
    viele.Satz(138, {}, {0, 1000, 1000}).Satz(114, {300, 5, 310, 15});
    Gelesen c(viele.Ende().d);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.bild->Bildtiefe, 32);
    EXPECT_EQ(c.Farbe(105, 10), 0xFFFF00u);
    EXPECT_EQ(c.Farbe(305, 10), 0x00FFFFu);
}

TEST_F(GemMetafile, ScaledToTheLimitOfEachAxis) {
    struct Fall {
        SInt32 maxbreite, maxhoehe, breite, hoehe;
    };
    // A 3000 x 1000 drawing: the height limit decides when it is the
    // tighter one, the width limit otherwise.
    for (const Fall& f : {Fall{2000, 500, 1496, 500}, Fall{1000, 2000, 1000, 336}}) {
        Grenzen(f.maxbreite, f.maxhoehe);
        Gemdatei g(0, 0, 3000, 1000);
        g.Satz(114, {0, 0, 3000, 1000});  // the whole drawing
        Gelesen r(g.Ende().d);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.bild->Bildbreite, f.breite) << f.maxbreite;
        EXPECT_EQ(r.bild->Bildhoehe, f.hoehe) << f.maxbreite;
        EXPECT_LE(r.bild->Bildhoehe, f.maxhoehe);
        EXPECT_EQ(r.Farbe(2, 2), kSchwarz);
        EXPECT_EQ(r.Farbe(f.breite - 8, f.hoehe - 3), kSchwarz);
    }
}

TEST_F(GemMetafile, ArcsClipAndArrowheads) {
    Gemdatei g(0, 0, 200, 100);
    g.Satz(11, {50, 50, 0, 0, 0, 0, 20, 0}, {0, 0}, 2);  // equal angles: the whole circle
    g.Satz(129, {0, 0, 0, 0}, {0});                     // clipping off
    g.Satz(108, {}, {0, 1});                            // an arrow at the end
    g.Satz(6, {110, 50, 150, 50, 190, 50});
    g.Satz(129, {120, 80, 140, 90}, {1});  // only this box from here on
    g.Satz(114, {100, 70, 199, 99});
    g.Ende();
    Gelesen r(g.d);
    ASSERT_TRUE(r.ok);
    // The circle of radius 20 about (52, 52) passes all four compass points.
    for (const auto& [x, y] : {std::pair{72, 52}, {32, 52}, {52, 32}, {52, 72}}) {
        bool dunkel = false;
        for (SInt32 dy = -1; dy <= 1; ++dy)
            for (SInt32 dx = -1; dx <= 1; ++dx) dunkel = dunkel || r.Farbe(x + dx, y + dy) == kSchwarz;
        EXPECT_TRUE(dunkel) << x << "," << y;
    }
    // The circle's middle stays white; the arrowhead sits at the line's end
    // (192, 52), not at its bend; the last rectangle shows only inside the
    // clip box (122, 82)-(142, 92).
    r.Erwarten({{52, 52, kWeiss}, {186, 49, kSchwarz}, {186, 55, kSchwarz}, {146, 49, kWeiss}, {156, 55, kWeiss},
                {130, 85, kSchwarz}, {110, 85, kWeiss}, {130, 95, kWeiss}});
}

TEST_F(GemMetafile, RefusedAndDamagedFiles) {
    const Bytes gut = Gemdatei(0, 0, 40, 40).Satz(114, {0, 0, 10, 10}).Ende().d;
    for (const char* name : {"chart.img", "chart", "gem"}) EXPECT_FALSE(Gelesen(gut, name).ok) << name;
    Bytes falsch = gut;
    falsch[0] = 0;
    EXPECT_FALSE(Gelesen(falsch).ok);
    EXPECT_FALSE(Gelesen(Gemdatei(0, 0, 40, 40, 1).d).ok);   // unknown coordinates
    EXPECT_FALSE(Gelesen(Gemdatei(10, 0, 10, 40).d).ok);     // no width
    EXPECT_FALSE(Gelesen(Bytes(gut.begin(), gut.begin() + 12)).ok);
    // A height given upside down counts from 0.
    Gelesen kopf(Gemdatei(0, 40, 30, 0).d);
    ASSERT_TRUE(kopf.ok);
    EXPECT_EQ(kopf.bild->Bildhoehe, 44);

    // Records that claim more than the file, negative counts, a cut-off
    // record: the drawing so far is the image.
    for (SInt32 n : {32767, -5}) {
        Gemdatei g(0, 0, 40, 40);
        g.Satz(114, {0, 0, 10, 10});
        g.Wort(6), g.Wort(n), g.Wort(0), g.Wort(0), g.Wort(1), g.Wort(1);
        Gelesen r(g.d);
        ASSERT_TRUE(r.ok) << n;
        EXPECT_EQ(r.Farbe(5, 5), kSchwarz);
    }
    // A polyline of 300 vertices draws its first 256 and passes the rest.
    Gemdatei lang(0, 0, 600, 20);
    lang.Wort(6), lang.Wort(300), lang.Wort(0), lang.Wort(0);
    for (SInt32 k = 0; k < 300; ++k) lang.Wort(2 * k), lang.Wort(10);
    lang.Satz(114, {590, 0, 600, 20}).Ende();
    Gelesen r(lang.d);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Farbe(2 + 510, 12), kSchwarz);
    EXPECT_EQ(r.Farbe(2 + 520, 12), kWeiss);
    EXPECT_EQ(r.Farbe(595, 12), kSchwarz);

    double xx = 0, yy = 0;
    Drehen_xy_nach_xxyy(2, 1, 1, 0, xx, yy);  // a quarter turn
    EXPECT_DOUBLE_EQ(xx, -1);
    EXPECT_DOUBLE_EQ(yy, 2);
}

}  // namespace
