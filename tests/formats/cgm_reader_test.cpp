// Binary CGM: plots made by plotutils' graph open with the geometry of
// graph's own PNG rendering; hand-built metafiles check the element
// framing, the attributes and primitives, the comment of elements not
// drawn, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/VectorReaders.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

// ---- Building metafiles

void W16(Bytes& d, UInt32 v) {
    d.push_back(UInt8(v >> 8));
    d.push_back(UInt8(v));
}

// One element; parameters longer than 30 bytes (or `lang`) take the long
// form in partitions of at most `teil` bytes.
void El(Bytes& d, int klasse, int id, const Bytes& p, bool lang = false, std::size_t teil = 0x7FFF) {
    if (p.size() <= 30 && !lang) {
        W16(d, UInt32(klasse) << 12 | UInt32(id) << 5 | UInt32(p.size()));
        d.insert(d.end(), p.begin(), p.end());
        if (p.size() & 1) d.push_back(0);
        return;
    }
    W16(d, UInt32(klasse) << 12 | UInt32(id) << 5 | 31);
    std::size_t o = 0;
    do {
        const std::size_t n = std::min(teil, p.size() - o);
        W16(d, UInt32(n) | (o + n < p.size() ? 0x8000 : 0));
        d.insert(d.end(), p.begin() + long(o), p.begin() + long(o + n));
        if (n & 1) d.push_back(0);
        o += n;
    } while (o < p.size());
}

Bytes P16(std::initializer_list<int> werte) {
    Bytes p;
    for (int v : werte) W16(p, UInt32(v) & 0xFFFF);
    return p;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// BEGIN METAFILE, VDC TYPE integer, COLOUR SELECTION MODE direct.
Bytes Anfang() {
    Bytes d;
    El(d, 0, 1, {3, 'T', 'S', 'T'});
    El(d, 1, 3, P16({0}));
    El(d, 2, 2, P16({1}));
    return d;
}

// BEGIN METAFILE, VDC TYPE real, REAL PRECISION fixed point 16.16.
Bytes Reell() {
    Bytes d;
    El(d, 0, 1, {});
    El(d, 1, 3, P16({1}));
    El(d, 1, 5, P16({1, 16, 16}));
    return d;
}

void Ende(Bytes& d) { El(d, 0, 2, {}); }

Bytes Farbe(UInt8 r, UInt8 g, UInt8 b) { return {r, g, b}; }

// ---- Reading

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    UInt8 Kanal(SInt32 x, SInt32 y, int k) const {
        return rgba[4 * (std::size_t(y) * std::size_t(bild->Bildbreite) + std::size_t(x)) + std::size_t(k)];
    }
    bool Weiss(SInt32 x, SInt32 y) const { return Kanal(x, y, 0) > 240 && Kanal(x, y, 1) > 240 && Kanal(x, y, 2) > 240; }
    std::vector<UInt8> rgba;
};

// Import limits of 500 x 400 pixels for every read.
struct Grenzen {
    pv::prefs::SettingsOverride o{[](Parameterrec& p) {
        p.Openmaximummetafileimportsize = 500;
        p.Openmetafilemaxy = 400;
        p.Openmetafileminimumsize = 0;
    }};
};

void Lesen(Gelesen& g, Bytes d, const char* name = "test.cgm", bool probe = false) {
    Grenzen grenzen;
    Initbildptr(g.bild);
    d.insert(d.end(), 8192, 0);
    g.ok = Cgmauspacken(g.bild, reinterpret_cast<Ptr>(d.data()), SInt32(d.size() - 8192), Str255(name), probe, 1,
                        nullptr);
    if (g.ok) g.rgba = pvtest::Rgbapixel(g.bild);
}

struct Kasten {
    SInt32 l = 1 << 30, t = 1 << 30, r = -1, b = -1;
    bool leer() const { return r < 0; }
};

template <typename F>
Kasten KastenVon(SInt32 breite, SInt32 hoehe, const std::vector<UInt8>& rgba, F passt) {
    Kasten k;
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt8* p = &rgba[4 * (std::size_t(y) * std::size_t(breite) + std::size_t(x))];
            if (!passt(p[0], p[1], p[2])) continue;
            k.l = std::min(k.l, x), k.t = std::min(k.t, y), k.r = std::max(k.r, x), k.b = std::max(k.b, y);
        }
    return k;
}

bool Rot(UInt8 r, UInt8 g, UInt8 b) { return r > 160 && g < 110 && b < 110; }
bool Gruen(UInt8 r, UInt8 g, UInt8 b) { return g > 160 && r < 110 && b < 110; }
bool Dunkel(UInt8 r, UInt8 g, UInt8 b) { return r < 100 && g < 100 && b < 100; }

// ---- Plots from graph

TEST(CgmReader, GraphPlotHasTheGeometryOfGraphsOwnRendering) {
    if (!pvtool::Vorhanden("/usr/bin/graph")) GTEST_SKIP() << "plotutils is not installed";
    pvtest::TempDir tmp;
    const std::string daten = (tmp / "box.txt").string();
    std::ofstream(daten) << "2 2\n8 2\n8 6\n2 6\n2 2\n\n4 3\n6 5\n";
    // A red box and a green diagonal, without axes.
    const auto zeichnen = [&](const char* art, const std::string& ziel) {
        pvtest::ProcessOptions o;
        o.out = pvtest::Stream::File(ziel);
        o.err = pvtest::Stream::Null();
        o.judgeInputs = {daten};
        o.judgeOutputs = {ziel};
        return pvtest::RunProcess({"/usr/bin/graph", "-T", art, "-C", "-g", "0", "-x", "0", "10", "-y", "0", "10",
                                   daten},
                                  o)
            .Ok();
    };
    const std::string cgm = (tmp / "box.cgm").string(), png = (tmp / "box.png").string();
    ASSERT_TRUE(zeichnen("cgm", cgm));
    ASSERT_TRUE(zeichnen("png", png));
    std::ifstream in(cgm, std::ios::binary);
    const Bytes d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Gelesen g;
    Lesen(g, d, "box.cgm");
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildtiefe, 32);
    EXPECT_EQ(g.bild->Formatcode, FourCC("CGMm"));
    // Integer coordinates wider than the limit are scaled down to it.
    EXPECT_EQ(g.bild->Bildbreite, 502);
    const pvtest::Rgbabild richter = pvtest::ImageMagickRgba(png, tmp.Path());
    ASSERT_GT(richter.breite, 0);

    const Kasten rot = KastenVon(g.bild->Bildbreite, g.bild->Bildhoehe, g.rgba, Rot);
    const Kasten gruen = KastenVon(g.bild->Bildbreite, g.bild->Bildhoehe, g.rgba, Gruen);
    const Kasten rotr = KastenVon(richter.breite, richter.hoehe, richter.rgba, Rot);
    const Kasten gruenr = KastenVon(richter.breite, richter.hoehe, richter.rgba, Gruen);
    ASSERT_FALSE(rot.leer() || gruen.leer() || rotr.leer() || gruenr.leer());
    // The box fills the image (the drawing's extent), and both pictures
    // agree on its proportions and on where the diagonal lies in it, to
    // 2 % of the box.
    EXPECT_LE(rot.l, 3);
    EXPECT_GE(rot.r, g.bild->Bildbreite - 4);
    const double bw = rot.r - rot.l, bh = rot.b - rot.t, bwr = rotr.r - rotr.l, bhr = rotr.b - rotr.t;
    EXPECT_NEAR(bw / bh, bwr / bhr, 0.02 * 1.5);
    EXPECT_NEAR((gruen.l - rot.l) / bw, (gruenr.l - rotr.l) / bwr, 0.02);
    EXPECT_NEAR((gruen.r - rot.l) / bw, (gruenr.r - rotr.l) / bwr, 0.02);
    EXPECT_NEAR((gruen.t - rot.t) / bh, (gruenr.t - rotr.t) / bhr, 0.02);
    EXPECT_NEAR((gruen.b - rot.t) / bh, (gruenr.b - rotr.t) / bhr, 0.02);
    // The box is an outline: its middle stays white, as in graph's picture.
    EXPECT_TRUE(g.Weiss((rot.l + gruen.l) / 2, (rot.t + rot.b) / 2));
    // graph's line and edge widths are not drawn: they are listed.
    EXPECT_NE(pvtest::Kommentar(g.bild).find("5/3"), std::string::npos) << pvtest::Kommentar(g.bild);
}

// ---- Framing and recognition

TEST(CgmReader, RecognitionAndElementFraming) {
    Bytes gut = Anfang();
    El(gut, 4, 1, P16({0, 0, 100, 50}));
    Ende(gut);
    Bytes null1 = Bytes{0, 0} + gut;
    Bytes null2 = Bytes{0, 0, 0, 0} + gut;
    Bytes falsch = gut;
    falsch[1] = 0x40;  // END METAFILE first
    struct Fall {
        const char* name;
        Bytes d;
        const char* datei;
        bool probe, ok;
    } faelle[] = {
        {"plain", gut, "a.cgm", false, true},
        {"one zero word", null1, "a.cgm", false, true},
        {"two zero words", null2, "a.cgm", false, false},
        {"not begin metafile", falsch, "a.cgm", false, false},
        {"probe other extension", gut, "a.dat", true, false},
        {"probe cgm extension", gut, "A.CGM", true, true},
        {"no extension given", gut, "a.dat", false, true},
    };
    for (const Fall& f : faelle) {
        Gelesen g;
        Lesen(g, f.d, f.datei, f.probe);
        EXPECT_EQ(g.ok, f.ok) << f.name;
    }

    // An odd parameter length takes a pad byte; a long element of three
    // partitions is passed over whole, its handler reading less than it
    // holds (a text of one character and 39 bytes more, in partitions of 13 bytes).
    Bytes d = Anfang();
    El(d, 1, 1, {0, 3, 9});  // odd length: pad byte follows
    El(d, 4, 4, P16({0, 50, 1}) + Bytes{1} + Bytes(40, 'x'), true, 13);
    El(d, 5, 4, Farbe(255, 0, 0));
    El(d, 4, 1, P16({0, 0, 200, 100}));
    Ende(d);
    Gelesen g;
    Lesen(g, d);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 202);
    EXPECT_EQ(g.bild->Bildhoehe, 102);
    // The red line after the long element is drawn.
    EXPECT_FALSE(KastenVon(g.bild->Bildbreite, g.bild->Bildhoehe, g.rgba, Rot).leer());
}

TEST(CgmReader, PrecisionsAndExtent) {
    // VDC EXTENT of 16 bytes without a VDC INTEGER PRECISION: 32-bit points.
    Bytes d = Anfang();
    El(d, 2, 6, Bytes(16, 0));
    El(d, 4, 1, Bytes{0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 110, 0, 0, 0, 70});
    Ende(d);
    Gelesen g;
    Lesen(g, d);
    ASSERT_TRUE(g.ok);
    // From the origin: the drawing lies at positive coordinates.
    EXPECT_EQ(g.bild->Bildbreite, 112);
    EXPECT_EQ(g.bild->Bildhoehe, 72);

    // Real VDC: enlarged to the width limit, then down to the height limit.
    Bytes r = Reell();
    El(r, 4, 1, P16({-10, 0x8000, 0, 0, 10, 0x8000, 5, 0}));  // (-9.5, 0) to (10.5, 5)
    Ende(r);
    Gelesen gr;
    Lesen(gr, r);
    ASSERT_TRUE(gr.ok);
    // w = 20, h = 5: x 25 gives 500 x 125; h < 400 enlarges by 3.2 to
    // 1600 x 400; then back to width 500 and height 125.
    EXPECT_EQ(gr.bild->Bildbreite, 502);
    EXPECT_EQ(gr.bild->Bildhoehe, 127);

    // A real drawing of no height is enlarged along its width only.
    Bytes flach = Reell();
    El(flach, 4, 1, P16({0, 0, 0, 0, 10, 0, 0, 0}));
    Ende(flach);
    Gelesen gf;
    Lesen(gf, flach);
    ASSERT_TRUE(gf.ok);
    EXPECT_EQ(gf.bild->Bildbreite, 502);
    EXPECT_EQ(gf.bild->Bildhoehe, 2);

    // Without a VDC TYPE the image is made and the comment says so.
    Bytes ohne;
    El(ohne, 0, 1, {});
    El(ohne, 4, 1, P16({0, 0, 10, 10}));
    Ende(ohne);
    Gelesen go;
    Lesen(go, ohne);
    ASSERT_TRUE(go.ok);
    EXPECT_NE(pvtest::Kommentar(go.bild).find("VDC type"), std::string::npos);

    // Nothing to measure: refused.
    Bytes leer = Anfang();
    El(leer, 5, 4, Farbe(1, 2, 3));
    Ende(leer);
    Gelesen gl;
    Lesen(gl, leer);
    EXPECT_FALSE(gl.ok);
}

// ---- Drawing

TEST(CgmReader, PrimitivesAndAttributes) {
    Bytes d = Anfang();
    // Colour precision 16 with an extent 0..1023: 1023 is full intensity.
    El(d, 1, 7, P16({16}));
    El(d, 1, 10, P16({0, 0, 0, 1023, 1023, 1023}));
    El(d, 4, 1, P16({0, 0, 300, 200}));  // the extent (black line)
    // Polygon, hollow with red edges, at x 10..60.
    El(d, 5, 22, P16({0}));
    El(d, 5, 30, P16({1}));
    El(d, 5, 29, P16({1023, 0, 0}));
    El(d, 4, 7, P16({10, 10, 60, 10, 60, 60, 10, 60}));
    // Rectangle given by top-right and bottom-left, filled green, no edge.
    El(d, 5, 22, P16({1}));
    El(d, 5, 30, P16({0}));
    El(d, 5, 23, P16({0, 1023, 0}));
    El(d, 4, 11, P16({160, 60, 110, 10}));
    // Disjoint polyline of five points: two blue segments.
    El(d, 5, 4, P16({0, 0, 1023}));
    El(d, 4, 2, P16({200, 20, 280, 20, 200, 40, 280, 40, 280, 120}));
    // Colour table from index 10, four colours; index 12 is the third,
    // index 20 grey.
    El(d, 5, 34, Bytes{10} + P16({1, 1, 1, 2, 2, 2, 1023, 0, 1023, 4, 4, 4}));
    El(d, 5, 23, Bytes{12});
    El(d, 4, 12, P16({100, 150, 20}));  // circle, magenta
    El(d, 5, 23, Bytes{20});
    El(d, 4, 11, P16({200, 150, 240, 190}));  // grey
    Ende(d);
    Gelesen g;
    Lesen(g, d);
    ASSERT_TRUE(g.ok);
    const SInt32 H = g.bild->Bildhoehe;
    ASSERT_EQ(H, 202);
    const auto zeile = [&](double y) { return SInt32(H - y); };
    // Polygon: edge red, inside white.
    EXPECT_GT(g.Kanal(35, zeile(10), 0), 200);
    EXPECT_GT(g.Kanal(35, zeile(10), 0) - g.Kanal(35, zeile(10), 1), 100);
    EXPECT_TRUE(g.Weiss(35, zeile(35)));
    // Rectangle: green inside, whatever corner order.
    EXPECT_GT(g.Kanal(135, zeile(35), 1), 200);
    EXPECT_LT(g.Kanal(135, zeile(35), 0), 60);
    // Two disjoint segments, and nothing between the 4th and 5th point.
    EXPECT_GT(g.Kanal(240, zeile(20), 2), 200);
    EXPECT_GT(g.Kanal(240, zeile(40), 2), 200);
    EXPECT_TRUE(g.Weiss(280, zeile(80)));
    // Circle in colour table entry 12; indexed colour 20 (unset) is grey.
    EXPECT_GT(g.Kanal(100, zeile(150), 0), 200);
    EXPECT_LT(g.Kanal(100, zeile(150), 1), 60);
    EXPECT_GT(g.Kanal(100, zeile(150), 2), 200);
    EXPECT_NEAR(g.Kanal(220, zeile(170), 0), 127, 2);
    EXPECT_NEAR(g.Kanal(220, zeile(170), 2), 127, 2);
}

TEST(CgmReader, TextBackgroundAndCommentOfElementsNotDrawn) {
    Bytes d = Anfang();
    El(d, 4, 1, P16({0, 0, 400, 0, 400, 100}));
    El(d, 4, 3, P16({5, 5}));  // polymarker
    El(d, 5, 15, P16({30}));    // character height 30
    El(d, 5, 18, P16({2, 0}));  // centre alignment: still drawn from the point
    El(d, 4, 17, P16({1, 1, 2, 2, 3, 3}));  // ellipse
    El(d, 4, 4, P16({200, 30, 1}) + Bytes{3, 'H', 'H', 'H'});
    El(d, 5, 24, P16({1}));  // hatch index
    El(d, 4, 3, P16({6, 6}));
    Ende(d);
    Gelesen g;
    Lesen(g, d);
    ASSERT_TRUE(g.ok);
    const std::string k = pvtest::Kommentar(g.bild);
    EXPECT_NE(k.find("Elements not drawn:4/3 + 4/17 + 5/24"), std::string::npos) << k;
    EXPECT_EQ(k.find("4/3 + 4/17 + 5/24 +"), std::string::npos) << k;
    // The text starts at its point (x 200) and sits on its baseline.
    const Kasten text = KastenVon(g.bild->Bildbreite, g.bild->Bildhoehe, g.rgba, Dunkel);
    // Its ink, away from the frame line along the bottom and the right.
    const Kasten rechts = [&] {
        std::vector<UInt8> nur = g.rgba;
        for (SInt32 y = 0; y < g.bild->Bildhoehe; ++y)
            for (SInt32 x = 0; x < g.bild->Bildbreite; ++x)
                if (x < 150 || x > 390 || y > g.bild->Bildhoehe - 5)
                    nur[4 * (std::size_t(y) * std::size_t(g.bild->Bildbreite) + std::size_t(x))] = 255;
        return KastenVon(g.bild->Bildbreite, g.bild->Bildhoehe, nur, [](UInt8 r, UInt8, UInt8) { return r < 100; });
    }();
    ASSERT_FALSE(text.leer());
    EXPECT_GE(rechts.l, 199);
    EXPECT_LE(rechts.l, 206);
    EXPECT_LE(rechts.b, g.bild->Bildhoehe - 30 + 1);

    // A background colour after the drawing covers it.
    Bytes b = Anfang();
    El(b, 4, 1, P16({0, 0, 50, 50}));
    El(b, 2, 7, Farbe(0, 0, 255));
    Ende(b);
    Gelesen gb;
    Lesen(gb, b);
    ASSERT_TRUE(gb.ok);
    for (std::size_t i = 0; i < gb.rgba.size(); i += 4) {
        ASSERT_EQ(gb.rgba[i + 2], 255) << i / 4;
        ASSERT_EQ(gb.rgba[i], 0) << i / 4;
    }
}

TEST(CgmReader, CellArrays) {
    // 2 x 2 cells, packed, direct colour: red green / blue white, drawn
    // into 40 x 40 pixels.
    Bytes d = Anfang();
    El(d, 4, 1, P16({0, 0, 100, 100}));
    El(d, 4, 9,
       P16({10, 90, 50, 50, 50, 90, 2, 2, 8, 1}) + Farbe(255, 0, 0) + Farbe(0, 255, 0) + Farbe(0, 0, 255) +
           Farbe(255, 255, 255));
    // Run-length rows, each from a 16-bit boundary: 3 cells of blue, then
    // 2 red and 1 green.
    El(d, 4, 9,
       P16({60, 90, 90, 60, 90, 90, 3, 2, 8, 0}) + P16({3}) + Farbe(0, 0, 255) + Bytes{0} + P16({2}) +
           Farbe(255, 0, 0) + P16({1}) + Farbe(0, 255, 0));
    Ende(d);
    Gelesen g;
    Lesen(g, d);
    ASSERT_TRUE(g.ok);
    const SInt32 H = g.bild->Bildhoehe;
    const auto px = [&](SInt32 x, SInt32 y, UInt8 r, UInt8 gr, UInt8 b) {
        EXPECT_NEAR(g.Kanal(x, H - y, 0), r, 40) << x << "," << y;
        EXPECT_NEAR(g.Kanal(x, H - y, 1), gr, 40) << x << "," << y;
        EXPECT_NEAR(g.Kanal(x, H - y, 2), b, 40) << x << "," << y;
    };
    px(20, 80, 255, 0, 0);
    px(40, 80, 0, 255, 0);
    px(20, 60, 0, 0, 255);
    px(40, 60, 255, 255, 255);
    px(75, 85, 0, 0, 255);
    px(65, 65, 255, 0, 0);
    px(85, 65, 0, 255, 0);
}

// ---- Damaged files

TEST(CgmReader, DamagedFilesNeitherCrashNorHang) {
    std::vector<Bytes> faelle;
    // An element whose length runs past the file's end.
    {
        Bytes d = Anfang();
        W16(d, 4u << 12 | 1u << 5 | 31);
        W16(d, 0x7FFF);
        d.insert(d.end(), {0, 0, 0, 10, 0, 20});
        faelle.push_back(d);
    }
    // Cell arrays: huge counts, a run count of 0 at the end of the data,
    // counts the element cannot hold.
    for (const Bytes& zellen :
         {P16({0, 10, 10, 0, 10, 10, 0x7FFF, 0x7FFF, 8, 0}) + P16({0}),
          P16({0, 10, 10, 0, 10, 10, 3, 1, 8, 0}) + P16({0}) + Farbe(1, 2, 3) + P16({0}),
          P16({0, 10, 10, 0, 10, 10, 5000, 5000, 8, 0}), P16({0, 10, 10, 0, 10, 10, 30000, 30000, 8, 1}),
          P16({0, 10, 10, 0, 10, 10, -5, 3, 8, 1})}) {
        Bytes d = Anfang();
        El(d, 4, 9, zellen);
        Ende(d);
        faelle.push_back(d);
    }
    // Colour tables: a start index at the top of 32 bits; an empty colour
    // value extent; coordinates at the ends of 32 bits.
    {
        Bytes d = Anfang();
        El(d, 1, 8, P16({32}));
        El(d, 5, 34, Bytes{0xFF, 0xFF, 0xFF, 0xF0} + Farbe(1, 2, 3));
        El(d, 1, 10, Bytes{5, 5, 5, 5, 5, 5});
        El(d, 5, 4, Farbe(9, 9, 9));
        El(d, 3, 1, P16({32}));
        El(d, 4, 1, Bytes{0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF});
        El(d, 4, 12, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF});
        Ende(d);
        faelle.push_back(d);
    }
    // Real VDC with a single point, a float NaN and an empty precision.
    {
        Bytes d;
        El(d, 0, 1, {});
        El(d, 1, 3, P16({1}));
        El(d, 1, 5, P16({0, 9, 23}));
        El(d, 4, 1, Bytes{0x7F, 0xC0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 0});
        El(d, 1, 4, P16({0}));
        El(d, 5, 15, P16({5}));
        Ende(d);
        faelle.push_back(d);
    }
    for (std::size_t i = 0; i < faelle.size(); ++i) {
        Gelesen g;
        Lesen(g, faelle[i]);
        if (g.ok) {
            EXPECT_GT(g.bild->Bildbreite, 0) << i;
            EXPECT_LE(g.bild->Bildbreite, 502) << i;
            EXPECT_LE(g.bild->Bildhoehe, 402) << i;
        }
        // Every prefix of the file: read or refused, never beyond its end.
        for (std::size_t n = 2; n < faelle[i].size(); n += 3) {
            Gelesen t;
            Lesen(t, Bytes(faelle[i].begin(), faelle[i].begin() + long(n)));
        }
    }
}

}  // namespace
