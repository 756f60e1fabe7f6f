// WPG drawings: vector records of formats 1 and 2 compared with libwpg's
// wpg2svg rendered by rsvg-convert; sizes, depths and palettes; text;
// bitmaps; damaged records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "formats/reader_messages.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "formats/vector/VectorReaders.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

Bytes H(std::initializer_list<int> werte) {
    Bytes d;
    for (int v : werte) d.push_back(UInt8(v)), d.push_back(UInt8(unsigned(v) >> 8));
    return d;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Kopf(int version) {
    Bytes d = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, UInt8(version), 0, 0, 0, 0, 0};
    return d;
}

// A format-1 record (long lengths when the data asks for them).
void R1(Bytes& d, int typ, const Bytes& daten, bool lang = false) {
    d.push_back(UInt8(typ));
    if (daten.size() < 255 && !lang) {
        d.push_back(UInt8(daten.size()));
    } else if (daten.size() < 0x8000 && !lang) {
        d.push_back(255);
        d = d + H({int(daten.size())});
    } else {
        d.push_back(255);
        d = d + H({int(0x8000 | (daten.size() >> 16)), int(daten.size() & 0xFFFF)});
    }
    d = d + daten;
}

// A format-2 record.
void R2(Bytes& d, int typ, const Bytes& daten) {
    d = d + Bytes{0x1B, UInt8(typ), 0};
    if (daten.size() < 255) d.push_back(UInt8(daten.size()));
    else d = d + Bytes{255} + H({int(daten.size())});
    d = d + daten;
}

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false, gemeldet = false;
    std::vector<UInt8> rgba;
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    const UInt8* Punkt(SInt32 x, SInt32 y) const {
        return &rgba[4 * (std::size_t(y) * std::size_t(bild->Bildbreite) + std::size_t(x))];
    }
};

void Lesen(Gelesen& g, Bytes d, const char* name = "test.wpg") {
    pv::prefs::SettingsOverride grenzen([](Parameterrec& p) {
        p.Openmaximummetafileimportsize = 500;
        p.Openmetafilemaxy = 400;
    });
    Initbildptr(g.bild);
    const SInt32 n = SInt32(d.size());
    d.insert(d.end(), 8192, 0);
    Str63 datei(name);
    g.ok = Wpgauspacken(g.bild, reinterpret_cast<Ptr>(d.data()), n, datei, 1, nullptr, g.gemeldet);
    if (g.ok) g.rgba = pvtest::Rgbapixel(g.bild);
}

// ---- The judge

// wpg2svg's SVG of the file (empty when it fails).
std::string Wpg2svg(const pvtest::TempDir& tmp, const Bytes& d, const std::string& name) {
    const std::string wpg = (tmp / (name + ".wpg")).string(), svg = (tmp / (name + ".svg")).string();
    std::ofstream(wpg, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::File(svg);
    o.err = pvtest::Stream::Null();
    o.judgeInputs = {wpg};
    o.judgeOutputs = {svg};
    return pvtest::RunProcess({"/usr/bin/wpg2svg", wpg}, o).Ok() ? svg : std::string();
}

// wpg2svg's drawing of the file rendered at the given size.
pvtest::Rgbabild Richter(const pvtest::TempDir& tmp, const Bytes& d, const std::string& name, SInt32 breite,
                         SInt32 hoehe) {
    const std::string svg = Wpg2svg(tmp, d, name), png = (tmp / (name + ".png")).string();
    if (svg.empty()) return {};
    pvtest::ProcessOptions r;
    r.err = pvtest::Stream::Null();
    r.judgeInputs = {svg};
    r.judgeOutputs = {png};
    if (!pvtest::RunProcess({"/usr/bin/rsvg-convert", "-w", std::to_string(breite), "-h", std::to_string(hoehe),
                             "-b", "white", svg, "-o", png},
                            r)
             .Ok())
        return {};
    return pvtest::ImageMagickRgba(png, tmp.Path());
}

// The share of the strongly coloured pixels of `a` that have a pixel of
// nearly the same colour in `b` within `radius` pixels, shifted by (dx, dy).
double Deckung(const pvtest::Rgbabild& a, const pvtest::Rgbabild& b, int radius, int dx = 0, int dy = 0) {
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
                    const SInt32 X = x + u + dx, Y = y + v + dy;
                    if (X < 0 || Y < 0 || X >= b.breite || Y >= b.hoehe) continue;
                    const UInt8* q = &b.rgba[4 * (std::size_t(Y) * std::size_t(b.breite) + std::size_t(X))];
                    da = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 120;
                }
            gefunden += da;
        }
    return gesamt ? double(gefunden) / double(gesamt) : 0;
}

pvtest::Rgbabild Als(const Gelesen& g) { return pvtest::Rgbabild{g.bild->Bildbreite, g.bild->Bildhoehe, g.rgba}; }

// Format 1: colour map (white, red, blue, green, black), a filled
// rectangle, a line, a filled polygon, a filled ellipse and an unfilled
// polyline, over 0..400 x 0..300.
Bytes Vektoren1() {
    Bytes d = Kopf(1);
    R1(d, 15, Bytes{1, 0} + H({400, 300}));
    R1(d, 14, H({0, 5}) + Bytes{255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 160, 0, 0, 0, 0});
    R1(d, 2, Bytes{1, 1} + H({4}));
    R1(d, 1, Bytes{1, 3});
    R1(d, 7, H({20, 20, 200, 100}));
    R1(d, 5, H({0, 0, 400, 300}));
    R1(d, 8, H({3, 250, 50, 350, 50, 300, 150}));
    R1(d, 1, Bytes{1, 2});
    R1(d, 9, H({100, 220, 60, 40, 0, 0, 360, 0}));
    R1(d, 1, Bytes{0, 0});
    R1(d, 2, Bytes{1, 4} + H({2}));
    R1(d, 6, H({3, 220, 200, 300, 280, 380, 200}));
    R1(d, 16, {});
    return d;
}

// Format 2: a red pen of 4 units, a green rectangle and polygon, a blue
// ellipse and an open polyline, in an image rectangle of 400 x 300 units.
Bytes Vektoren2() {
    Bytes d = Kopf(2);
    R2(d, 0x01, H({1200, 1200}) + Bytes{0} + H({0, 0, 400, 300, 0, 0, 400, 300}));
    R2(d, 0x26, Bytes{255, 0, 0, 0});   // pen red
    R2(d, 0x31, Bytes{0, 0, 160, 0, 0}); // brush green
    R2(d, 0x2B, H({4}));
    R2(d, 0x18, H({0xE000}) + H({20, 20, 200, 120, 0, 0}));             // rectangle
    R2(d, 0x15, H({0xE000, 3}) + H({250, 50, 350, 50, 300, 150}));      // polygon
    R2(d, 0x31, Bytes{0, 0, 0, 255, 0});
    R2(d, 0x19, H({0xE000}) + H({100, 220, 60, 40, 60, 0, 60, 0}));     // ellipse
    R2(d, 0x15, H({0x8000, 3}) + H({220, 200, 300, 280, 380, 200}));    // open polyline
    R2(d, 0x02, {});
    return d;
}

// Both record formats against wpg2svg rendered by rsvg-convert at the size
// of the drawing. Format 1 draws with QuickDraw's pen, which hangs right
// and below its path, and keeps a margin row (y maps to 301 - y where
// wpg2svg has 300 - y): it agrees with the judge's centred, antialiased
// strokes within 4 pixels; format 2 draws through Core Graphics as the
// judge does, within 2.
TEST(WpgReader, VectorsMatchLibwpg) {
    if (!pvtool::Vorhanden("/usr/bin/wpg2svg") || !pvtool::Vorhanden("/usr/bin/rsvg-convert"))
        GTEST_SKIP() << "libwpg-tools or librsvg2-bin is not installed";
    struct Fall {
        const char* name;
        Bytes d;
        SInt32 breite, hoehe, tiefe, oben;  // oben: the row of y 0 plus one
        int radius, dy;
        double mindest;
    } faelle[] = {
        {"v1", Vektoren1(), 402, 302, 8, 301, 4, -1, 0.97},  // 8 bits: a colour map of 5 entries
        {"v2", Vektoren2(), 400, 300, 32, 300, 2, 0, 0.98},
    };
    for (const Fall& f : faelle) {
        Gelesen g;
        Lesen(g, f.d);
        ASSERT_TRUE(g.ok) << f.name;
        ASSERT_EQ(g.bild->Bildbreite, f.breite) << f.name;
        ASSERT_EQ(g.bild->Bildhoehe, f.hoehe) << f.name;
        EXPECT_EQ(g.bild->Bildtiefe, f.tiefe) << f.name;
        EXPECT_EQ(g.bild->Formatcode, FourCC("WPGf"));
        pvtest::TempDir tmp;
        const pvtest::Rgbabild richter = Richter(tmp, f.d, f.name, 400, 300);
        ASSERT_EQ(richter.breite, 400) << f.name;
        const pvtest::Rgbabild wir = Als(g);
        EXPECT_GT(Deckung(wir, richter, f.radius, 0, f.dy), f.mindest) << f.name;
        EXPECT_GT(Deckung(richter, wir, f.radius, 0, -f.dy), f.mindest) << f.name;
        // The filled shapes: green inside the rectangle, blue inside the
        // ellipse, nothing filled under the polyline.
        const UInt8* r = g.Punkt(110, f.oben - 70);
        EXPECT_TRUE(r[1] > 120 && r[0] < 60 && r[2] < 60) << f.name;
        const UInt8* e = g.Punkt(100, f.oben - 220);
        EXPECT_TRUE(e[2] > 200 && e[0] < 60) << f.name;
        const UInt8* u = g.Punkt(300, f.oben - 240);
        EXPECT_TRUE(u[0] > 240 && u[1] > 240 && u[2] > 240) << f.name;
    }
}

// ---- Sizes, depths and attributes

TEST(WpgReader, SizeDepthAndPens) {
    // The depth follows the colour count.
    const std::pair<int, int> tiefen[] = {{2, 1}, {4, 2}, {16, 4}, {8, 8}, {256, 8}};
    for (auto [anzahl, tiefe] : tiefen) {
        Bytes d = Kopf(1);
        Bytes farben = H({0, anzahl});
        for (int i = 0; i < anzahl; ++i) farben = farben + Bytes{UInt8(i), UInt8(i), UInt8(i)};
        R1(d, 14, farben);
        R1(d, 5, H({0, 0, 10, 10}));
        R1(d, 16, {});
        Gelesen g;
        Lesen(g, d);
        ASSERT_TRUE(g.ok) << anzahl;
        EXPECT_EQ(g.bild->Bildtiefe, tiefe) << anzahl;
    }
    // Wider than the limit: scaled to it.
    Bytes breit = Kopf(1);
    R1(breit, 5, H({0, 0, 1000, 100}));
    R1(breit, 16, {});
    Gelesen gb;
    Lesen(gb, breit);
    ASSERT_TRUE(gb.ok);
    EXPECT_EQ(gb.bild->Bildbreite, 502);
    EXPECT_EQ(gb.bild->Bildhoehe, 52);
    EXPECT_EQ(gb.bild->Bildtiefe, 4);  // the start palette of 16 colours

    // Line style 0 draws nothing; style 2 draws grey-patterned in its colour.
    for (int stil : {0, 2}) {
        Bytes d = Kopf(1);
        R1(d, 2, Bytes{UInt8(stil), 4} + H({1}));
        R1(d, 5, H({0, 5, 100, 5}));
        R1(d, 5, H({0, 0, 0, 10}));  // black reference line at the left
        R1(d, 16, {});
        Gelesen g;
        Lesen(g, d);
        ASSERT_TRUE(g.ok);
        int rot = 0;
        for (SInt32 x = 10; x < 90; ++x) rot += g.Punkt(x, 11 - 5)[0] == 255 && g.Punkt(x, 11 - 5)[1] == 0;
        if (stil == 0) EXPECT_EQ(rot, 0);
        else EXPECT_TRUE(rot > 20 && rot < 60) << rot;
    }

    // A rectangle at (0, 0) of height 10 in an image of height 12: rows
    // 1 to 10 (QuickDraw's top 1, bottom 11).
    Bytes rechteck = Kopf(1);
    R1(rechteck, 1, Bytes{1, 4});
    R1(rechteck, 2, Bytes{0, 0} + H({1}));
    R1(rechteck, 7, H({0, 0, 10, 10}));
    R1(rechteck, 16, {});
    Gelesen gr;
    Lesen(gr, rechteck);
    ASSERT_TRUE(gr.ok);
    ASSERT_EQ(gr.bild->Bildhoehe, 12);
    EXPECT_NE(gr.Punkt(5, 0)[1], 0);  // white above
    EXPECT_EQ(gr.Punkt(5, 1)[1], 0);  // red from row 1
    EXPECT_EQ(gr.Punkt(5, 10)[1], 0);
    EXPECT_NE(gr.Punkt(5, 11)[1], 0);
}

// Markers of size 4 (d = 7) at (30, 20) of a drawing 60 x 40 wide and high
// (its extent set by a line of style 0, which draws nothing): each shape's
// pixels in the marker colour, exactly, at the point mapped to row
// height - 1 - 20. A 1 x 1 pen paints the pixel right and below each point.
TEST(WpgReader, MarkersAreDrawnAtTheirPoint) {
    struct Fall {
        int typ;
        std::vector<std::array<int, 4>> striche;  // from (dx, dy) to (dx, dy), around the point
    };
    const Fall faelle[] = {
        {1, {{0, 0, 0, 0}}},
        {2, {{0, -7, 0, 7}, {-7, 0, 7, 0}}},
        {5, {{-4, -4, 3, -4}, {3, -4, 3, 3}, {3, 3, -4, 3}, {-4, 3, -4, -4}}},
        {8, {{0, -7, 7, 0}, {7, 0, 0, 7}, {0, 7, -7, 0}, {-7, 0, 0, -7}}},
        {9, {{-7, -7, 7, 7}, {-7, 7, 7, -7}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.typ);
        Bytes d = Kopf(1);
        R1(d, 2, Bytes{0, 1} + H({1}));
        R1(d, 5, H({0, 0, 60, 40}));
        R1(d, 3, Bytes{UInt8(f.typ), 4} + H({4}));
        R1(d, 4, H({1, 30, 20}));
        R1(d, 16, {});
        Gelesen g;
        Lesen(g, d);
        ASSERT_TRUE(g.ok);
        const SInt32 px = 30, py = g.bild->Bildhoehe - 1 - 20;
        std::set<std::pair<SInt32, SInt32>> erwartet, rot;
        for (const auto& s : f.striche) {
            const int n = std::max(std::abs(s[2] - s[0]), std::abs(s[3] - s[1]));
            for (int i = 0; i <= n; ++i) {
                const int sx = s[2] > s[0] ? 1 : s[2] < s[0] ? -1 : 0, sy = s[3] > s[1] ? 1 : s[3] < s[1] ? -1 : 0;
                erwartet.insert({px + s[0] + i * sx, py + s[1] + i * sy});
            }
        }
        for (SInt32 y = 0; y < g.bild->Bildhoehe; ++y)
            for (SInt32 x = 0; x < g.bild->Bildbreite; ++x)
                if (g.Punkt(x, y)[0] == 255 && g.Punkt(x, y)[1] == 0) rot.insert({x, y});
        EXPECT_EQ(rot, erwartet);
    }
}

TEST(WpgReader, TextAndCharacterSet) {
    Bytes d = Kopf(1);
    R1(d, 5, H({0, 0, 300, 100}));
    R1(d, 13, H({0, 30}) + Bytes(10, 0) + H({4432}) + Bytes{0, 0, 0, 4, 0});  // red, Helvetica 30
    R1(d, 12, H({3, 150, 50}) + Bytes{'H', 129, 'H'});
    R1(d, 16, {});
    Gelesen g;
    Lesen(g, d);
    ASSERT_TRUE(g.ok);
    // The red ink starts at x 150 and stands on the baseline (row 101 - 50).
    SInt32 links = 1 << 30, unten = -1, oben = 1 << 30;
    for (SInt32 y = 0; y < g.bild->Bildhoehe; ++y)
        for (SInt32 x = 0; x < g.bild->Bildbreite; ++x) {
            const UInt8* p = g.Punkt(x, y);
            if (p[0] > 200 && p[1] < 80) links = std::min(links, x), unten = std::max(unten, y), oben = std::min(oben, y);
        }
    ASSERT_GE(unten, 0);
    EXPECT_GE(links, 150);
    EXPECT_LE(links, 155);
    EXPECT_LE(unten, 101 - 50);
    EXPECT_GE(unten, 101 - 50 - 2);
    // Cap height of a 30-point face, with the diaeresis above it.
    EXPECT_LE(oben, 101 - 50 - 20);
}

// ---- Bitmaps

TEST(WpgReader, Bitmaps) {
    // 10 x 4 at depth 4: rows of 5 bytes. Row 0 literal, then opcode 0
    // with count 2 repeats it, then a run of 5 bytes 0x11 and a run of
    // 255.
    Bytes d = Kopf(1);
    R1(d, 11,
       H({10, 4, 4, 75, 75}) + Bytes{5, 0x01, 0x23, 0x45, 0x67, 0x89} + Bytes{0, 2} + Bytes{128 + 5, 0x11} +
           Bytes{128, 3});
    R1(d, 16, {});
    Gelesen g;
    Lesen(g, d);
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.bild->Bildbreite, 10);
    ASSERT_EQ(g.bild->Bildhoehe, 4);
    ASSERT_EQ(g.bild->Bildtiefe, 4);
    const auto index = [&](SInt32 x, SInt32 y) {
        const UInt8* p = g.Punkt(x, y);
        for (int i = 0; i < 16; ++i)
            if (g.bild->Bildpalette[i].red >> 8 == p[0] && g.bild->Bildpalette[i].green >> 8 == p[1] &&
                g.bild->Bildpalette[i].blue >> 8 == p[2])
                return i;
        return -1;
    };
    for (SInt32 y : {0, 1, 2})
        for (SInt32 x = 0; x < 10; ++x) EXPECT_EQ(index(x, y), x) << x << "," << y;
    for (SInt32 x = 0; x < 10; ++x) EXPECT_EQ(index(x, 3), 1) << x;

    // Opcode 0 on the first row, a bitmap running past its record and the
    // image, rows beyond the height, long record lengths: read within
    // bounds.
    std::vector<Bytes> faelle;
    {
        Bytes b = Kopf(1);
        R1(b, 11, H({8, 2, 8, 75, 75}) + Bytes{0, 200, 128 + 127, 7, 128 + 127, 7});
        R1(b, 16, {});
        faelle.push_back(b);
        Bytes c = Kopf(1);
        R1(c, 11, H({4, 2, 8, 75, 75}) + Bytes{128 + 100, 9, 128 + 100, 9});
        R1(c, 11, H({4000, 4000, 8, 75, 75}) + Bytes{128 + 127, 3, 0, 255, 0, 255, 0, 255});
        R1(c, 16, {});
        faelle.push_back(c);
        Bytes l = Kopf(1);
        R1(l, 5, H({0, 0, 10, 10}), true);
        R1(l, 16, {});
        faelle.push_back(l);
        Bytes riesig = Kopf(1);
        R1(riesig, 5, H({0, 0, 10, 10}));
        riesig = riesig + Bytes{6, 255} + H({0xFFFF, 0xFFFF}) + H({1000, 0, 0});
        faelle.push_back(riesig);
    }
    for (std::size_t i = 0; i < faelle.size(); ++i) {
        Gelesen f;
        Lesen(f, faelle[i]);
        if (i != 3) EXPECT_TRUE(f.ok) << i;
    }
}

// libwpg's decoding of a bitmap: wpg2svg embeds it as a BMP, which
// ImageMagick reads.
// The bitmap that wpg2svg embeds in its SVG, as ImageMagick reads it.
pvtest::Rgbabild LibwpgBitmap(const pvtest::TempDir& tmp, const Bytes& d) {
    const std::string svg = Wpg2svg(tmp, d, "bm");
    if (svg.empty()) return {};
    std::ifstream in(svg);

    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string marke = "data:image/bmp;base64,";
    const std::size_t a = text.find(marke);
    if (a == std::string::npos) return {};
    Bytes bmp;
    UInt32 puffer = 0;
    int bits = 0;
    for (std::size_t i = a + marke.size(); i < text.size() && text[i] != '"'; ++i) {
        const char c = text[i];
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(alphabet, c);
        if (!p || c == 0) continue;
        puffer = puffer << 6 | UInt32(p - alphabet);
        bits += 6;
        if (bits >= 8) bmp.push_back(UInt8(puffer >> (bits -= 8)));
    }
    const std::string datei = (tmp / "bm.bmp").string();
    std::ofstream(datei, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    return pvtest::ImageMagickRgba(datei, tmp.Path());
}

TEST(WpgReader, BitmapsMatchLibwpg) {
    if (!pvtool::Vorhanden("/usr/bin/wpg2svg")) GTEST_SKIP() << "libwpg-tools is not installed";
    // Format 1, 12 x 6 at 8 bits: row 0 literal, row 1 a run, opcode 0
    // repeating it twice, the rest runs and a run of 255 (index 255).
    Bytes d = Kopf(1);
    R1(d, 15, Bytes{1, 0} + H({12, 6}));
    R1(d, 14, H({0, 4}) + Bytes{255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 160, 0});
    R1(d, 11,
       H({12, 6, 8, 75, 75}) + Bytes{12, 0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0} + Bytes{128 + 12, 1} + Bytes{0, 2} +
           Bytes{128 + 6, 3, 128 + 6, 2} + Bytes{128, 12});
    R1(d, 16, {});
    // Format 2, the same size at 8 bits with runs: a literal row, a row
    // repeated, runs of a value, of 0 and of 255, and the run extended.
    Bytes z = Kopf(2);
    R2(z, 0x01, H({1200, 1200}) + Bytes{0} + H({0, 0, 12, 6, 0, 0, 12, 6}));
    R2(z, 0x0C, H({0, 4}) + Bytes{255, 255, 255, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 160, 0, 0});
    R2(z, 0x0C, H({255, 1}) + Bytes{40, 40, 40, 0});
    R2(z, 0x1B, H({0}) + H({0, 0, 12, 6, 75, 75}));
    R2(z, 0x0E,
       H({12, 6}) + Bytes{4, 1} + Bytes{11, 0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0} + Bytes{0xFE, 0} +
           Bytes{0x80 + 11, 2} + Bytes{0x7F, 11} + Bytes{0x80 + 5, 3, 0xFD, 5} + Bytes{0xFF, 11});
    R2(z, 0x02, {});
    for (const Bytes& datei : {d, z}) {
        Gelesen g;
        Lesen(g, datei);
        ASSERT_TRUE(g.ok);
        ASSERT_EQ(g.bild->Bildbreite, 12);
        ASSERT_EQ(g.bild->Bildhoehe, 6);
        pvtest::TempDir tmp;
        const pvtest::Rgbabild richter = LibwpgBitmap(tmp, datei);
        ASSERT_EQ(richter.breite, 12);
        EXPECT_EQ(pvtest::Abweichung(richter, Als(g), false), 0);
    }
}

// ---- Damaged files

TEST(WpgReader, RecognitionAndDamagedFiles) {
    Bytes gut = Kopf(1);
    R1(gut, 5, H({0, 0, 10, 10}));
    R1(gut, 16, {});
    {
        Gelesen g;
        Lesen(g, gut, "bild.dat");
        EXPECT_FALSE(g.ok);  // another extension
        EXPECT_FALSE(g.gemeldet);
    }
    Bytes start = gut;
    start[4] = 20;
    Bytes leer = Kopf(1);
    R1(leer, 16, {});
    R1(leer, 5, H({0, 0, 10, 10}));
    Bytes ohneende = Kopf(1);
    R1(ohneende, 5, H({0, 0, 10, 10}));
    struct Fall {
        const char* name;
        Bytes d;
        bool gemeldet;
    } faelle[] = {{"records not at 16", start, true},
                  {"end before any extent", leer, true},
                  {"no end record", ohneende, false}};
    for (const Fall& f : faelle) {
        Gelesen g;
        Lesen(g, f.d);
        EXPECT_FALSE(g.ok) << f.name;
        EXPECT_EQ(g.gemeldet, f.gemeldet) << f.name;
    }
    // Record format 2 with nothing this reader draws (a text line and a
    // poly-curve) is refused with its reason, not shown as a blank page.
    {
        Bytes z = Kopf(2);
        R2(z, 0x01, H({1200, 1200}) + Bytes{0} + H({0, 0, 400, 300, 0, 0, 400, 300}));
        R2(z, 0x20, H({5}) + Bytes{'H', 'e', 'l', 'l', 'o'});
        R2(z, 0x13, H({0xE000, 4}) + H({0, 0, 10, 10, 100, 100, 200, 0}));
        R2(z, 0x02, {});
        pvtest::Messages meldungen;
        Gelesen g;
        Lesen(g, z, "clip.wpg");
        EXPECT_FALSE(g.ok);
        EXPECT_TRUE(g.gemeldet);
        EXPECT_NE(meldungen.Text().find("clip.wpg cannot be read: it is a WPG drawing of record format 2"),
                  std::string::npos)
            << meldungen.Text();
    }
    // Point lists and colour maps longer than the file, huge sizes, and
    // every prefix of the fixtures: read or refused within the file.
    Bytes kaputt = Kopf(1);
    R1(kaputt, 14, H({250, 20}) + Bytes(9, 1));
    R1(kaputt, 6, H({30000, 1, 1}));
    R1(kaputt, 8, H({-5, 1, 1}));
    R1(kaputt, 13, H({0, 32767}) + Bytes(10, 0) + H({1}) + Bytes{0, 9, 9, 3, 45});
    R1(kaputt, 12, H({32767, -32768, 32767}) + Bytes{'x'});
    R1(kaputt, 9, H({0, 0, 32767, 32767, 45, -700, 9000, 3}));
    R1(kaputt, 3, Bytes{3, 1} + H({32767}));
    R1(kaputt, 4, H({2, 0, 0, 5, 5}));
    R1(kaputt, 16, {});
    Gelesen k;
    Lesen(k, kaputt);
    EXPECT_TRUE(k.ok);
    for (const Bytes& d : {kaputt, Vektoren1()})
        for (std::size_t n = 16; n < d.size(); n += 5) {
            Gelesen t;
            Lesen(t, Bytes(d.begin(), d.begin() + long(n)));
        }
}

}  // namespace
