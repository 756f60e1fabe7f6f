// Atari ST and Falcon pictures and Apple IIgs pictures: NEOchrome and Degas
// files of netpbm's writers and Spectrum 512 files made here decode as
// netpbm decodes them; compressed Degas and Tiny files made here from a
// screen decode as that screen; the STAD, BLD and ISS writers' files read
// back; the header rules and damaged files of every reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/Atari.h"
#include "formats/raster1/Raster1Readers.h"
#include "prefs/Parameterrec.h"
#include "raster_test_support.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"

namespace {

using namespace pvraster;

constexpr SInt32 kAtmodus = 1;

bool Degaslesen(Bildrec* b, Ptr p, SInt32 n) { return F_degasauspacken(b, p, n, kAtmodus, nullptr); }
bool Neolesen(Bildrec* b, Ptr p, SInt32 n) { return F_neochromeauspacken(b, p, n, kAtmodus, nullptr); }
bool Tinylesen(Bildrec* b, Ptr p, SInt32 n) { return Tinyauspacken(b, p, n, kAtmodus, nullptr); }
bool Spclesen(Bildrec* b, Ptr p, SInt32 n) { return F_spectrum512auspacken(b, p, n, kAtmodus, nullptr); }
bool Schirmlesen(Bildrec* b, Ptr p, SInt32 n) { return F_picauspacken(b, p, n, kAtmodus, nullptr); }
bool Paclesen(Bildrec* b, Ptr p, SInt32 n) { return F_pacauspacken(b, p, n, kAtmodus, nullptr); }
bool Bldlesen(Bildrec* b, Ptr p, SInt32 n) { return Bldauspacken(b, p, n, Str255("x.bld"), true, kAtmodus, nullptr); }
bool Esmlesen(Bildrec* b, Ptr p, SInt32 n) {
    bool abgebrochen = false;
    return Esmauspacken(b, p, n, kAtmodus, nullptr, abgebrochen);
}
bool Gfxlesen(Bildrec* b, Ptr p, SInt32 n) {
    bool abgebrochen = false;
    return Gfxauspacken(b, p, n, kAtmodus, nullptr, abgebrochen);
}
bool Isslesen(Bildrec* b, Ptr p, SInt32 n) {
    bool abgebrochen = false;
    FSSpec datei{};
    return Iss_auspacken(b, p, n, datei, kAtmodus, nullptr, abgebrochen);
}
bool Gs3200lesen(Bildrec* b, Ptr p, SInt32 n) { return Appleiihiresauspacken(b, p, n, kAtmodus, nullptr); }
bool Gslesen(Bildrec* b, Ptr p, SInt32 n) { return Appleiiauspacken(b, p, n, kAtmodus, nullptr); }

void Atbe16(Bytes& b, unsigned v) { b.push_back(UInt8(v >> 8)), b.push_back(UInt8(v)); }
void Atbe32(Bytes& b, UInt32 v) { Atbe16(b, v >> 16), Atbe16(b, v & 0xFFFF); }

// Samples as the levels of a table of eight values (the nearest one), so
// that pictures whose tools widen 3-bit levels differently compare exactly.
std::vector<int> Atstufen(const std::vector<UInt8>& rgba, const std::array<int, 8>& tabelle) {
    std::vector<int> stufen;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        int beste = 0;
        for (int s = 1; s < 8; ++s)
            if (std::abs(rgba[i] - tabelle[std::size_t(s)]) < std::abs(rgba[i] - tabelle[std::size_t(beste)])) beste = s;
        stufen.push_back(beste);
    }
    return stufen;
}
constexpr std::array<int, 8> kAtnetpbm = {0, 36, 73, 109, 146, 182, 219, 255};   // maxval 7 at 8 bits
constexpr std::array<int, 8> kAtunsere = {0, 34, 68, 102, 153, 187, 221, 255};   // the ST palette
constexpr std::array<int, 8> kAtspectrum = {0, 33, 74, 107, 148, 181, 222, 255};  // its 5-bit values widened

// A 320 x 200 picture of 16 colours of 3-bit levels (maxval 7): stripes,
// checks and diagonals, so that a misplaced plane bit shows.
Bytes Atvorlage(int breite, int hoehe, int farben) {
    Bytes b = Text("P6\n" + std::to_string(breite) + " " + std::to_string(hoehe) + "\n7\n");
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            const int i = ((x / 3) ^ (y / 5) ^ ((x + y) / 7)) % farben;
            b.insert(b.end(), {UInt8(i & 7), UInt8((i * 3 + 1) & 7), UInt8(i >> 1)});
        }
    return b;
}

// PackBits of Degas Elite: runs of 3 to 128 as 257 - n, the bytes between
// them as literals of up to 128.
void Atpackbits(const UInt8* q, int n, Bytes& aus) {
    int literal = 0;
    auto literale = [&](int bis) {
        for (int a = literal; a < bis; a += 128) {
            const int k = std::min(128, bis - a);
            aus.push_back(UInt8(k - 1));
            aus.insert(aus.end(), q + a, q + a + k);
        }
    };
    for (int i = 0; i < n;) {
        int lauf = 1;
        while (i + lauf < n && lauf < 128 && q[i + lauf] == q[i]) ++lauf;
        if (lauf < 3) {
            i += lauf;
            continue;
        }
        literale(i);
        aus.insert(aus.end(), {UInt8(257 - lauf), q[i]});
        i += lauf;
        literal = i;
    }
    literale(n);
}

// A compressed Degas file of a plain one: each line's planes packed one
// after another.
Bytes Degaspacken(const Bytes& plain) {
    const int aufloesung = plain[1];
    const int ebenen = aufloesung == 0 ? 4 : aufloesung == 1 ? 2 : 1, bpl = aufloesung == 0 ? 40 : 80;
    const int zeilen = aufloesung == 2 ? 400 : 200, zeile = ebenen * bpl;
    Bytes aus(plain.begin(), plain.begin() + 34);
    aus[0] = 128;
    for (int y = 0; y < zeilen; ++y) {
        Bytes linie;
        for (int p = 0; p < ebenen; ++p)
            for (int i = 0; i < bpl; ++i)
                linie.push_back(plain[std::size_t(34 + y * zeile + (i / 2) * 2 * ebenen + p * 2 + i % 2)]);
        for (int p = 0; p < ebenen; ++p) Atpackbits(&linie[std::size_t(p * bpl)], bpl, aus);
    }
    return aus;
}

// A Tiny file of the screen at offset 34 of a plain Degas file: the words
// in column order, runs as counts (long ones with a 16-bit count), literals
// as copies (long ones with a 16-bit count).
Bytes Tinypacken(const Bytes& plain) {
    std::vector<UInt16> worte;
    for (int p = 0; p < 4; ++p)
        for (int w = p; w < 80; w += 4)
            for (int zeile = 0; zeile < 200; ++zeile) {
                const std::size_t o = 34 + std::size_t(zeile * 80 + w) * 2;
                worte.push_back(UInt16(plain[o] << 8 | plain[o + 1]));
            }
    Bytes steuer, daten;
    for (std::size_t i = 0; i < worte.size();) {
        std::size_t lauf = 1;
        while (i + lauf < worte.size() && worte[i + lauf] == worte[i]) ++lauf;
        if (lauf >= 2) {
            if (lauf <= 127) steuer.push_back(UInt8(lauf));
            else steuer.push_back(0), Atbe16(steuer, unsigned(std::min<std::size_t>(lauf, 65535)));
            lauf = std::min<std::size_t>(lauf, 65535);
            Atbe16(daten, worte[i]);
            i += lauf;
            continue;
        }
        std::size_t roh = 1;
        while (i + roh < worte.size() && roh < 300 && worte[i + roh] != worte[i + roh - 1]) ++roh;
        if (i + roh < worte.size() && roh > 1) --roh;
        if (roh <= 127) steuer.push_back(UInt8(256 - roh));
        else steuer.push_back(1), Atbe16(steuer, unsigned(roh));
        for (std::size_t k = 0; k < roh; ++k) Atbe16(daten, worte[i + k]);
        i += roh;
    }
    Bytes aus = {UInt8(plain[1])};
    aus.insert(aus.end(), plain.begin() + 2, plain.begin() + 34);
    Atbe16(aus, unsigned(steuer.size()));
    Atbe16(aus, unsigned(daten.size() / 2));
    aus.insert(aus.end(), steuer.begin(), steuer.end());
    aus.insert(aus.end(), daten.begin(), daten.end());
    return aus;
}

class AtariPictures : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/ppmtopi1", "/usr/bin/pi1toppm"}))
            GTEST_SKIP() << "ImageMagick or netpbm is not installed";
    }
    fs::path Datei(const std::string& name) const { return ordner_.Path() / name; }
    // A netpbm tool's file of the picture (the tool reads `quelle`).
    Bytes Werkzeugdatei(const std::string& werkzeug, const Bytes& quelle, const std::string& name) {
        pvtool::Schreiben(Datei(name + ".in"), quelle);
        EXPECT_TRUE(Werkzeug({werkzeug}, Datei(name + ".in"), Datei(name)));
        return pvtool::Lesen(Datei(name));
    }
    // netpbm's decoding of a file as levels of its 3-bit samples.
    std::vector<int> Richter(const std::string& werkzeug, const Bytes& datei, const std::string& name,
                             pvtest::Rgbabild* bild = nullptr) {
        pvtool::Schreiben(Datei(name), datei);
        EXPECT_TRUE(Werkzeug({werkzeug}, Datei(name), Datei(name + ".ppm")));
        const pvtest::Rgbabild b = pvtest::ImageMagickRgba(Datei(name + ".ppm"), ordner_.Path());
        if (bild) *bild = b;
        return Atstufen(b.rgba, kAtnetpbm);
    }
    pvtest::TempDir ordner_;
};

TEST_F(AtariPictures, NeochromeAndDegasFilesOfNetpbmDecodeAsNetpbmDecodesThem) {
    const Bytes vorlage = Atvorlage(320, 200, 16);
    const Bytes pi1 = Werkzeugdatei("/usr/bin/ppmtopi1", vorlage, "bild.pi1");
    ASSERT_EQ(pi1.size(), 32034u);
    const std::vector<int> erwartet = Richter("/usr/bin/pi1toppm", pi1, "judge.pi1");
    {
        Gelesen g(pi1, Degaslesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 4);
        EXPECT_EQ(g.bild->Formatcode, FourCC("Dega"));
        EXPECT_EQ(Atstufen(g.Bild().rgba, kAtunsere), erwartet);
        // The same screen compressed, and as a Tiny file, decodes the same.
        Gelesen pc1(Degaspacken(pi1), Degaslesen);
        ASSERT_TRUE(pc1.ok);
        EXPECT_EQ(pvtest::Abweichung(pc1.Bild(), g.Bild()), 0);
        Gelesen tiny(Tinypacken(pi1), Tinylesen);
        ASSERT_TRUE(tiny.ok);
        EXPECT_EQ(tiny.bild->Formatcode, FourCC("TINY"));
        EXPECT_EQ(pvtest::Abweichung(tiny.Bild(), g.Bild()), 0);
        // Degas Elite's longer file and its colour-animation tail.
        Bytes elite = pi1;
        elite.resize(32066, 0x5A);
        Gelesen e(elite, Degaslesen);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(pvtest::Abweichung(e.Bild(), g.Bild()), 0);
    }
    if (pvtool::AlleVorhanden({"/usr/bin/ppmtoneo", "/usr/bin/neotoppm"})) {
        const Bytes neo = Werkzeugdatei("/usr/bin/ppmtoneo", vorlage, "bild.neo");
        Gelesen g(neo, Neolesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("NeoC"));
        EXPECT_EQ(Atstufen(g.Bild().rgba, kAtunsere), Richter("/usr/bin/neotoppm", neo, "judge.neo"));
    }
    if (pvtool::AlleVorhanden({"/usr/bin/pbmtopi3", "/usr/bin/pi3topbm"})) {
        // High resolution: black and white as netpbm has them, also as a
        // plain screen dump and compressed.
        pvtool::Schreiben(Datei("q.ppm"), Atvorlage(640, 400, 2));
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Datei("q.ppm").string(), "-monochrome",
                                        Datei("q.pbm").string()}));
        ASSERT_TRUE(Werkzeug({"/usr/bin/pbmtopi3"}, Datei("q.pbm"), Datei("bild.pi3")));
        const Bytes pi3 = pvtool::Lesen(Datei("bild.pi3"));
        ASSERT_TRUE(Werkzeug({"/usr/bin/pi3topbm"}, Datei("bild.pi3"), Datei("judge.pbm")));
        const pvtest::Rgbabild richter = pvtest::ImageMagickRgba(Datei("judge.pbm"), ordner_.Path());
        Gelesen g(pi3, Degaslesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 1);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), richter), 0);
        Gelesen pc3(Degaspacken(pi3), Degaslesen);
        ASSERT_TRUE(pc3.ok);
        EXPECT_EQ(pvtest::Abweichung(pc3.Bild(), richter), 0);
        Gelesen schirm(Bytes(pi3.begin() + 34, pi3.end()), Schirmlesen);
        ASSERT_TRUE(schirm.ok);
        EXPECT_EQ(schirm.bild->Formatcode, FourCC("PICc"));
        EXPECT_EQ(pvtest::Abweichung(schirm.Bild(), richter), 0);
    }
}

// A Spectrum 512 file: the bitmap packed with runs of 3 to 130 (258 - n),
// and per line three palettes of 15 colours given by a mask word.
Bytes Spectrumdatei(std::vector<UInt8>& ebenen, unsigned jedemaske = 0) {
    ebenen.assign(31840, 0);
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 320; ++x) {
            const int n = (x < 100 ? x / 7 : x < 200 ? (x + y) % 16 : (y / 13)) & 15;
            for (int p = 0; p < 4; ++p)
                if (n >> p & 1) ebenen[std::size_t(p * 7960 + y * 40 + x / 8)] |= UInt8(0x80 >> (x % 8));
        }
    Bytes bitmap;
    for (std::size_t i = 0; i < ebenen.size();) {
        std::size_t lauf = 1;
        while (i + lauf < ebenen.size() && lauf < 130 && ebenen[i + lauf] == ebenen[i]) ++lauf;
        if (lauf >= 3) {
            bitmap.insert(bitmap.end(), {UInt8(258 - lauf), ebenen[i]});
            i += lauf;
            continue;
        }
        std::size_t roh = 1;
        while (i + roh < ebenen.size() && roh < 128 &&
               !(i + roh + 2 < ebenen.size() && ebenen[i + roh] == ebenen[i + roh + 1] &&
                 ebenen[i + roh] == ebenen[i + roh + 2]))
            ++roh;
        bitmap.push_back(UInt8(roh - 1));
        bitmap.insert(bitmap.end(), ebenen.begin() + std::ptrdiff_t(i), ebenen.begin() + std::ptrdiff_t(i + roh));
        i += roh;
    }
    Bytes farben;
    for (int y = 0; y < 199; ++y)
        for (int p = 0; p < 3; ++p) {
            // Most lines give 12 entries (the rest black), every fourth all 15.
            // With `jedemaske` every line gives those.
            const unsigned maske = jedemaske ? jedemaske : y % 4 == 0 ? 0x7FFFu : 0x0FFEu;
            Atbe16(farben, maske);
            for (int k = 0; k < 15; ++k)
                if (maske >> k & 1) Atbe16(farben, unsigned(((k + y) & 7) << 8 | ((k * 3 + p) & 7) << 4 | ((y / 7 + p) & 7)));
        }
    Bytes aus = {'S', 'P', 0, 0};
    Atbe32(aus, UInt32(bitmap.size()));
    Atbe32(aus, UInt32(farben.size()));
    aus.insert(aus.end(), bitmap.begin(), bitmap.end());
    aus.insert(aus.end(), farben.begin(), farben.end());
    return aus;
}

TEST_F(AtariPictures, Spectrum512FilesDecodeAsNetpbmDecodesThem) {
    if (!pvtool::Vorhanden("/usr/bin/spctoppm")) GTEST_SKIP() << "spctoppm is not installed";
    std::vector<UInt8> ebenen;
    const Bytes spc = Spectrumdatei(ebenen);
    pvtest::Rgbabild richter;
    std::vector<int> erwartet = Richter("/usr/bin/spctoppm", spc, "bild.spc", &richter);
    // netpbm shows the screen's blank first line; the picture is the 199 below.
    ASSERT_EQ(richter.breite, 320);
    ASSERT_EQ(richter.hoehe, 200);
    erwartet.erase(erwartet.begin(), erwartet.begin() + 320 * 3);
    Gelesen g(spc, Spclesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 320);
    EXPECT_EQ(g.bild->Bildhoehe, 199);
    EXPECT_EQ(g.bild->Bildtiefe, 16);
    EXPECT_EQ(g.bild->Formatcode, FourCC("Spec"));
    EXPECT_EQ(Atstufen(g.Bild().rgba, kAtspectrum), erwartet);

    // Colours of the largest size the compressed variant has: 14 entries
    // in each of the three palettes of every line (199 x 3 x 30 bytes).
    std::vector<UInt8> volle;
    const Bytes voll = Spectrumdatei(volle, 0x7FFEu);
    ASSERT_EQ(UInt32(voll[8]) << 24 | UInt32(voll[9]) << 16 | UInt32(voll[10]) << 8 | voll[11], 17910u);
    pvtest::Rgbabild vollrichter;
    std::vector<int> vollerwartet = Richter("/usr/bin/spctoppm", voll, "voll.spc", &vollrichter);
    ASSERT_EQ(vollrichter.hoehe, 200);
    vollerwartet.erase(vollerwartet.begin(), vollerwartet.begin() + 320 * 3);
    Gelesen gv(voll, Spclesen);
    ASSERT_TRUE(gv.ok);
    EXPECT_EQ(Atstufen(gv.Bild().rgba, kAtspectrum), vollerwartet);

    // The uncompressed variant's length is refused; a file cut anywhere
    // opens with what it holds.
    Bytes lang = spc;
    lang.resize(51104, 0);
    EXPECT_FALSE(Gelesen(lang, Spclesen).ok);
    for (std::size_t schnitt : {std::size_t(13), spc.size() / 3, spc.size() - 7}) {
        Gelesen k(Bytes(spc.begin(), spc.begin() + std::ptrdiff_t(schnitt)), Spclesen);
        EXPECT_TRUE(k.ok) << schnitt;
    }
}

TEST_F(AtariPictures, HeaderRulesPalettesAndDamagedFiles) {
    // ST palette words: 0x777 white, 0x700 red, 0x444 a grey of level 9.
    Bytes degas(32034, 0);
    const unsigned woerter[4] = {0x0777, 0x0700, 0x0444, 0xF000};
    for (int i = 0; i < 4; ++i) degas[2 + 2 * i] = UInt8(woerter[i] >> 8), degas[3 + 2 * i] = UInt8(woerter[i]);
    {
        Gelesen g(degas, Degaslesen);
        ASSERT_TRUE(g.ok);
        const RGBColor* p = g.bild->Bildpalette;
        EXPECT_EQ(p[0].red, 65535);
        EXPECT_EQ(p[0].blue, 65535);
        EXPECT_EQ(p[1].red, 65535);
        EXPECT_EQ(p[1].green, 0);
        EXPECT_EQ(p[2].green >> 8, 153);
        EXPECT_EQ(p[3].red, 0);  // bits above the components are ignored
    }
    // Byte 0 other than 0 and 128 and lengths other than the two plain ones
    // are refused; compressed files of any length are taken.
    Bytes falsch = degas;
    falsch[0] = 1;
    EXPECT_FALSE(Gelesen(falsch, Degaslesen).ok);
    EXPECT_FALSE(Gelesen(Bytes(degas.begin(), degas.end() - 1), Degaslesen).ok);
    falsch = degas, falsch[1] = 3;
    EXPECT_FALSE(Gelesen(falsch, Degaslesen).ok);
    // High resolution: two black entries become white and black; black and
    // white are kept in either order.
    Bytes hoch(32034, 0);
    hoch[1] = 2;
    {
        Gelesen g(hoch, Degaslesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildpalette[0].red, 65535);
        EXPECT_EQ(g.bild->Bildpalette[1].red, 0);
        hoch[4] = 7, hoch[5] = 0x77;
        Gelesen h(hoch, Degaslesen);
        EXPECT_EQ(h.bild->Bildpalette[0].red, 0);
        EXPECT_EQ(h.bild->Bildpalette[1].red, 65535);
    }
    // Damaged compressed files: runs past the picture, data ending in a run.
    for (const Bytes& d : {Bytes{128, 0}, Bytes{128, 1}, Bytes(20000, 0x81), Bytes(34, 128), Bytes(40000, 0x7F)}) {
        Bytes datei = d;
        if (datei.size() > 1) datei[0] = 128, datei[1] = datei[1] % 3;
        if (datei.size() >= 34) {
            Gelesen g(datei, Degaslesen);
            EXPECT_TRUE(g.ok);
        } else {
            EXPECT_FALSE(Gelesen(datei, Degaslesen).ok);
        }
    }
    // Tiny: the length must be exactly header + controls + data.
    Bytes tiny(37, 0);
    tiny[36] = 2;  // no controls, two data words
    tiny.resize(41, 0);
    EXPECT_TRUE(Gelesen(tiny, Tinylesen).ok);
    tiny.push_back(0);
    EXPECT_FALSE(Gelesen(tiny, Tinylesen).ok);
    // Counts that promise more than the streams hold, and long runs.
    Bytes wild = {0, 0, 0};
    wild.resize(33, 0);
    Atbe16(wild, 6), Atbe16(wild, 1);
    for (UInt8 c : {UInt8(0), UInt8(0xFF), UInt8(0xFF), UInt8(1), UInt8(0x80), UInt8(0x7F)}) wild.push_back(c);
    Atbe16(wild, 0x1234);
    EXPECT_TRUE(Gelesen(wild, Tinylesen).ok);
    EXPECT_FALSE(Gelesen(Bytes{6}, Tinylesen).ok);
    // NEOchrome and screen dumps by their exact length only.
    EXPECT_FALSE(Gelesen(Bytes(32127, 0), Neolesen).ok);
    EXPECT_TRUE(Gelesen(Bytes(32128, 0), Neolesen).ok);
    EXPECT_FALSE(Gelesen(Bytes(32001, 0), Schirmlesen).ok);
    // The readers that never read.
    Gelesen anim(Bytes(100, 1), [](Bildrec* b, Ptr p, SInt32 n) {
        return F_animatedneochromeauspacken(b, p, n, FSSpec{}, kAtmodus, nullptr) ||
               F_imagicauspacken(b, p, n, kAtmodus, nullptr);
    });
    EXPECT_FALSE(anim.ok);
}

// A one-bit test picture, white or black first; its pixel buffer carries
// the palette as its colour table, as an opened image's does.
Bildrec* Atbitbild(SInt32 breite, SInt32 hoehe, bool weisszuerst) {
    Bildrec* b = pvtest::Testbild(breite, hoehe, 1, [](SInt32 x, SInt32 y) {
        return UInt32(((x / 3 + y / 2) % 5 == 0) || (x * y) % 7 == 1);
    }, weisszuerst);
    CTabHandle tabelle = nullptr;
    EXPECT_EQ(PrvNewCTab(b->Bildpalette, &tabelle, 1), 0);
    GWorldPtr neu = nullptr;
    EXPECT_EQ(PrvNewGWorld(&neu, breite, hoehe, 1, tabelle), 0);
    {
        pv::bridges::GWorldLock a(b->Bildgworld), n(neu);
        for (SInt32 y = 0; y < hoehe; ++y)
            std::memcpy(PrvGetBaseAddr(neu) + std::ptrdiff_t(y) * PrvGetRowBytes(neu),
                        PrvGetBaseAddr(b->Bildgworld) + std::ptrdiff_t(y) * PrvGetRowBytes(b->Bildgworld),
                        std::size_t((breite + 7) / 8));
    }
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeCTab(&tabelle);
    b->Bildgworld = neu;
    return b;
}

TEST_F(AtariPictures, StadFilesPackAndReadBack) {
    // An all-white page packs into runs of 256 zero bytes.
    Bildrec* weiss = Behalten(pvtest::Testbild(640, 400, 1, [](SInt32, SInt32) { return 0u; }, true));
    ASSERT_TRUE(Paceinpacken(weiss->Bildgworld, Spec("weiss.pac"), kAtmodus, nullptr));
    Bytes erwartet = {'p', 'M', '8', '5', 1, 0, 2};
    for (int i = 0; i < 125; ++i) erwartet.insert(erwartet.end(), {1, 255});
    EXPECT_EQ(pvtool::Lesen(Pfad("weiss.pac")), erwartet);
    // A picture (black-first palette) reads back as written.
    Bildrec* bild = Behalten(Atbitbild(640, 400, false));
    ASSERT_TRUE(Paceinpacken(bild->Bildgworld, Spec("bild.pac"), kAtmodus, nullptr));
    {
        Gelesen g(pvtool::Lesen(Pfad("bild.pac")), Paclesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("STAD"));
        EXPECT_EQ(pvtest::Abweichung(g.Bild().rgba, pvtest::Rgbapixel(bild)), 0);
    }
    // Column order ("pM86"): a literal, an id run, a special run, then id
    // runs cut at the 32,000th byte.
    Bytes spalten = {'p', 'M', '8', '6', 0xAA, 0xFF, 0xBB, 0x12, 0xAA, 0x00, 0xBB, 0x0F, 0x02};
    for (int i = 0; i < 130; ++i) spalten.insert(spalten.end(), {0xAA, 0xFF});
    Gelesen g(spalten, Paclesen);
    ASSERT_TRUE(g.ok);
    int falsch = 0;
    pvtest::Bildpunktedurchgehen(g.bild, [&falsch](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
        const int byte = x >= 8 ? 0xFF : y == 0 ? 0x12 : y >= 2 && y <= 4 ? 0x0F : 0xFF;
        const bool schwarz = (byte >> (7 - x % 8)) & 1;
        falsch += p.rot != (schwarz ? 0 : 255);
    });
    EXPECT_EQ(falsch, 0);
    EXPECT_FALSE(Gelesen(Bytes{'p', 'M', '8', '7', 0, 0, 0}, Paclesen).ok);
    EXPECT_TRUE(Gelesen(Bytes{'p', 'M', '8', '5', 0, 0, 0}, Paclesen).ok);
    EXPECT_FALSE(Gelesen(Bytes{'p', 'M', '8', '5'}, Paclesen).ok);
}

TEST_F(AtariPictures, BldFilesPackAndReadBack) {
    Bildrec* bild = Behalten(Atbitbild(45, 11, true));
    for (SInt32 methode : {0, 1}) {
        G_origingParameterPtr->Savebldmethod = methode;
        const std::string name = "bild" + std::to_string(methode) + ".bld";
        ASSERT_TRUE(Bldeinpacken(bild->Bildgworld, Spec(name), kAtmodus, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        EXPECT_EQ(datei[0] >> 7, methode) << name;
        Gelesen g(datei, Bldlesen);
        ASSERT_TRUE(g.ok) << name;
        EXPECT_EQ(g.bild->Bildbreite, 45);
        EXPECT_EQ(pvtest::Abweichung(g.Bild().rgba, pvtest::Rgbapixel(bild)), 0) << name;
    }
    // The count byte is the run length less one: a row of 3 white bytes
    // and 2 black ones packs as 00 02 FF 01.
    Bildrec* streifen = Behalten(pvtest::Testbild(40, 9, 1, [](SInt32 x, SInt32) { return UInt32(x >= 24); }, true));
    ASSERT_TRUE(Bldeinpacken(streifen->Bildgworld, Spec("s.bld"), kAtmodus, nullptr));
    const Bytes s = pvtool::Lesen(Pfad("s.bld"));
    ASSERT_GE(s.size(), 8u);
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 8), (Bytes{0xFF, 0xD9, 0, 8, 0x00, 0x02, 0xFF, 0x01}));
    // Small pictures are written plain even when packing is asked for.
    Bildrec* klein = Behalten(Atbitbild(17, 2, true));
    ASSERT_TRUE(Bldeinpacken(klein->Bildgworld, Spec("k.bld"), kAtmodus, nullptr));
    EXPECT_EQ(pvtool::Lesen(Pfad("k.bld")).size(), 4u + 2 * 3);
    EXPECT_TRUE(Gelesen(pvtool::Lesen(Pfad("k.bld")), Bldlesen).ok);
    // 0x8000 (compressed, 32,769 wide) is refused; found by content only
    // with the extension BLD.
    EXPECT_FALSE(Gelesen(Bytes{0x80, 0x00, 0x00, 0x10, 0, 0}, Bldlesen).ok);
    const Bytes datei = pvtool::Lesen(Pfad("bild1.bld"));
    for (const char* name : {"a.BlD", "a.bld"})
        EXPECT_TRUE(Gelesen(datei, [name](Bildrec* b, Ptr p, SInt32 n) {
            return Bldauspacken(b, p, n, Str255(name), false, kAtmodus, nullptr);
        }).ok) << name;
    EXPECT_FALSE(Gelesen(datei, [](Bildrec* b, Ptr p, SInt32 n) {
        return Bldauspacken(b, p, n, Str255("a.pic"), false, kAtmodus, nullptr);
    }).ok);
    // A packed file that ends early or runs past the rows.
    Bytes kurz(datei.begin(), datei.begin() + 9);
    kurz.push_back(0xFF);
    EXPECT_TRUE(Gelesen(kurz, Bldlesen).ok);
    Bytes lang = datei;
    lang.insert(lang.end(), 5000, 0x00);
    EXPECT_TRUE(Gelesen(lang, Bldlesen).ok);
}

TEST_F(AtariPictures, IssFilesWriteAndReadBack) {
    // One bit as it is (either palette order), other depths as grey.
    Bildrec* schwarzzuerst = Behalten(Atbitbild(37, 5, false));
    Bildrec* grau = Behalten(pvtest::Testbild(21, 4, 32, [](SInt32 x, SInt32 y) {
        const UInt32 v = UInt32((x * 12 + y * 7) & 255);
        return v << 16 | v << 8 | v;
    }));
    for (Bildrec* bild : {schwarzzuerst, grau}) {
        const std::string name = "b" + std::to_string(bild->Bildtiefe) + ".iss";
        ASSERT_TRUE(Iss_einpacken(bild, bild->Bildgworld, Spec(name), kAtmodus, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        ASSERT_GT(datei.size(), 512u);
        EXPECT_EQ(std::string(datei.begin(), datei.begin() + 8), "3KCBIMSP");
        Gelesen g(datei, Isslesen);
        ASSERT_TRUE(g.ok) << name;
        EXPECT_EQ(g.bild->Bildtiefe, bild->Bildtiefe == 1 ? 1 : 8);
        EXPECT_EQ(pvtest::Abweichung(g.Bild().rgba, pvtest::Rgbapixel(bild)), 0) << name;
    }
    Bytes iss = pvtool::Lesen(Pfad("b1.iss"));
    iss[11] = 3;
    EXPECT_FALSE(Gelesen(iss, Isslesen).ok);
    // Rows beyond the data, or a row length shorter than the pixels.
    iss[11] = 1;
    EXPECT_TRUE(Gelesen(Bytes(iss.begin(), iss.end() - 3), Isslesen).ok);  // the last row's padding
    EXPECT_FALSE(Gelesen(Bytes(iss.begin(), iss.end() - 4), Isslesen).ok);
    iss[17] = 1;
    EXPECT_FALSE(Gelesen(iss, Isslesen).ok);
}

TEST_F(AtariPictures, EsmAndGfxPictures) {
    // ESM of each kind: black and white (a set bit black), grey, 24-bit.
    auto esm = [](int breite, int hoehe, int bits, int art, const Bytes& pixel) {
        Bytes d = {'T', 'M', 'S', 0};
        Atbe16(d, 804), Atbe16(d, unsigned(breite)), Atbe16(d, unsigned(hoehe)), Atbe16(d, unsigned(bits)), Atbe16(d, unsigned(art));
        d.resize(804, 0);
        for (int i = 0; i < 256; ++i) d[std::size_t(36 + i)] = UInt8(255 - i), d[std::size_t(292 + i)] = UInt8(i);
        d.insert(d.end(), pixel.begin(), pixel.end());
        return d;
    };
    {
        Gelesen g(esm(16, 1, 1, 1, {0x80, 0x01}), Esmlesen);
        ASSERT_TRUE(g.ok);
        const std::vector<UInt8> p = g.Bild().rgba;
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[4], 255);
        EXPECT_EQ(p[15 * 4], 0);
    }
    {
        Gelesen g(esm(2, 1, 8, 2, {0, 200}), Esmlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.Bild().rgba, (Bytes{255, 255, 255, 255, 55, 55, 55, 255}));
        Gelesen c(esm(1, 2, 24, 3, {1, 2, 3}), Esmlesen);
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.bild->Bildtiefe, 32);
        EXPECT_EQ(c.Bild().rgba, (Bytes{1, 2, 3, 255, 0, 0, 0, 255}));  // the missing row stays black
    }
    EXPECT_FALSE(Gelesen(esm(2, 1, 8, 1, {}), Esmlesen).ok);

    // GFX: a Falcon true-colour screen, eight planes, ST mode 3 refused.
    auto gfx = [](unsigned st, unsigned falcon, int worte, int hoehe, const Bytes& pixel) {
        Bytes d(1094, 0);
        d[0] = UInt8(st >> 8), d[1] = UInt8(st), d[2] = UInt8(falcon >> 8), d[3] = UInt8(falcon);
        d[25] = UInt8(2 * hoehe);
        d[35] = UInt8(worte);
        for (int i = 0; i < 256; ++i) d[std::size_t(38 + 4 * i)] = UInt8(i), d[std::size_t(41 + 4 * i)] = UInt8(255 - i);
        d.insert(d.end(), pixel.begin(), pixel.end());
        return d;
    };
    Bytes wahr;
    for (int i = 0; i < 25; ++i) Atbe16(wahr, i == 0 ? 0xF800u : i == 1 ? 0x07E0u : 0x001Fu);
    {
        Gelesen g(gfx(0, 0x100, 5, 5, wahr), Gfxlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 16);
        const std::vector<UInt8> p = g.Bild().rgba;
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 12), (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}));
    }
    Bytes acht(16 * 5, 0);
    for (int y = 0; y < 5; ++y) acht[std::size_t(16 * y + 2 * y)] = 0x80;  // pixel 0 of row y: bit y set
    {
        Gelesen g(gfx(0, 0x10, 8, 5, acht), Gfxlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 16);
        EXPECT_EQ(g.bild->Bildtiefe, 8);
        pvtest::Bildpunktedurchgehen(g.bild, [](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
            EXPECT_EQ(p.index, x == 0 ? 1 << y : 0) << x << "," << y;
        });
    }
    EXPECT_FALSE(Gelesen(gfx(3, 0, 5, 5, Bytes(5 * 5 * 10, 0)), Gfxlesen).ok);
    EXPECT_FALSE(Gelesen(gfx(0, 0x100, 5, 5, Bytes(49, 0)), Gfxlesen).ok);
}

TEST_F(AtariPictures, AppleIIgsPictures) {
    // The 3200-colour dump: pixel 0 of each line colour 0, pixel 1 colour
    // 15; each line's palette reversed in the file.
    Bytes dump(38400, 0);
    for (int y = 0; y < 200; ++y) {
        dump[std::size_t(160 * y)] = 0x0F;
        const std::size_t p = 32000 + 32 * std::size_t(y);
        dump[p + 30] = 0x0F, dump[p + 31] = UInt8(y % 16);  // entry 0: red y % 16, blue 15
        dump[p + 0] = 0xF0;                                 // entry 15: green 15
    }
    {
        Gelesen g(dump, Gs3200lesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 16);
        EXPECT_EQ(g.bild->Formatcode, FourCC("gsHi"));
        pvtest::Bildpunktedurchgehen(g.bild, [](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
            // Four bits v become five as 2v + v / 8.
            const int v = y % 16, fuenf = 2 * v + v / 8;
            if (x == 0) EXPECT_EQ(p.rot, UInt8(fuenf << 3 | fuenf >> 2)) << y;
            if (x == 0) EXPECT_EQ(p.blau, 255);
            if (x == 1) EXPECT_EQ(p.gruen, 255);
        });
    }
    EXPECT_FALSE(Gelesen(Bytes(38401, 0), Gs3200lesen).ok);

    // The preferred format: a MULTIPAL block before MAIN; lines packed with
    // every flag kind, one line's last run passing its end.
    auto block = [](const std::string& art, const Bytes& daten) {
        Bytes b;
        const UInt32 n = UInt32(4 + 1 + art.size() + daten.size());
        for (int i = 0; i < 4; ++i) b.push_back(UInt8(n >> (8 * i)));
        b.push_back(UInt8(art.size()));
        b.insert(b.end(), art.begin(), art.end());
        b.insert(b.end(), daten.begin(), daten.end());
        return b;
    };
    const std::vector<Bytes> zeilen = {
        {0x01, 0x12, 0x34},                    // two literal bytes (short of the line)
        {0x41, 0x56},                          // 0x56 twice (short of the line)
        {0x80, 0x9A, 0xBC, 0xDE, 0xF0, 0x7F},  // a four-byte group (then a byte past the line)
        {0xC1, 0x77},                          // 0x77 eight times: past the line's end
    };
    Bytes haupt = {0, 0, 8, 0, 1, 0};  // mode, 8 pixels a line, one table
    for (int i = 0; i < 16; ++i) haupt.insert(haupt.end(), {UInt8(i << 4 | i), UInt8(i)});
    haupt.insert(haupt.end(), {UInt8(zeilen.size()), 0});
    for (const Bytes& z : zeilen) haupt.insert(haupt.end(), {UInt8(z.size()), 0, 0, 0});
    for (const Bytes& z : zeilen) haupt.insert(haupt.end(), z.begin(), z.end());
    Bytes mehr = {4, 0};
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < 16; ++i) mehr.insert(mehr.end(), {UInt8(y == 1 ? 0 : i << 4), UInt8(i)});
    const Bytes mitpalette = [&] {
        Bytes b = block("MULTIPAL", mehr);
        const Bytes h = block("MAIN", haupt);
        b.insert(b.end(), h.begin(), h.end());
        return b;
    }();
    const Bytes ohnepalette = block("MAIN", haupt);
    {
        Gelesen g(ohnepalette, Gslesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 4);
        EXPECT_EQ(g.bild->Formatcode, FourCC("gsPr"));
        std::vector<int> index;
        pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { index.push_back(p.index); });
        // A line unpacks from its own packed bytes only: what they leave of
        // it stays 0, and the next line starts at its directory position.
        EXPECT_EQ(index, (std::vector<int>{1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 5, 6, 0, 0, 0, 0, 9, 0xA, 0xB, 0xC,
                                           0xD, 0xE, 0xF, 0, 7, 7, 7, 7, 7, 7, 7, 7}));
        EXPECT_EQ(g.bild->Bildpalette[3].red >> 8, 51);
        EXPECT_EQ(g.bild->Bildpalette[3].green >> 8, 51);
        EXPECT_EQ(g.bild->Bildpalette[3].blue >> 8, 51);
    }
    {
        Gelesen g(mitpalette, Gslesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 16);
        pvtest::Bildpunktedurchgehen(g.bild, [](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
            if (y == 0 && x == 1) EXPECT_EQ(p.gruen, 33);  // green 2: 4 of 31
            if (y == 1 && x == 0) EXPECT_EQ(p.gruen, 0);   // line 1 has its own palette
            if (y == 3) EXPECT_EQ(p.rot, 115) << x;        // red 7: 14 of 31
        });
    }
    // Mode words: a 640-pixel line (bit 7) holds four two-bit pixels a
    // byte, choosing among colours 8-11, 12-15, 0-3 and 4-7 in turn; a line
    // whose low bits name the second colour table shows that table.
    auto hauptblock = [&](int tabellen, const std::vector<std::pair<UInt8, Bytes>>& linien) {
        Bytes h = {0, 0, 8, 0, UInt8(tabellen), 0};
        for (int t = 0; t < tabellen; ++t)
            for (int i = 0; i < 16; ++i)
                for (UInt8 b : t == 0 ? Bytes{UInt8(i << 4 | i), UInt8(i)} : Bytes{0, UInt8(15 - i)}) h.push_back(b);
        h.insert(h.end(), {UInt8(linien.size()), 0});
        for (const auto& l : linien) h.insert(h.end(), {UInt8(l.second.size()), 0, l.first, 0});
        for (const auto& l : linien) h.insert(h.end(), l.second.begin(), l.second.end());
        return block("MAIN", h);
    };
    {
        Gelesen g(hauptblock(1, {{0x80, {0x01, 0x1B, 0xE4}}}), Gslesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 4);
        std::vector<int> index;
        pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { index.push_back(p.index); });
        EXPECT_EQ(index, (std::vector<int>{8, 13, 2, 7, 11, 14, 1, 4}));
    }
    {
        // Fill mode (bit 5): colour 0 repeats the pixel before it.
        Gelesen g(hauptblock(1, {{0x20, {0x03, 0x00, 0x10, 0x02, 0x30}}, {0x00, {0x03, 0x00, 0x10, 0x02, 0x30}}}), Gslesen);
        ASSERT_TRUE(g.ok);
        std::vector<int> index;
        pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { index.push_back(p.index); });
        EXPECT_EQ(index, (std::vector<int>{0, 0, 1, 1, 1, 2, 3, 3, 0, 0, 1, 0, 0, 2, 3, 0}));
    }
    {
        const Bytes zeile = {0x03, 0x12, 0x34, 0x56, 0x78};
        Gelesen g(hauptblock(2, {{0x00, zeile}, {0x01, zeile}, {0x81, {0x01, 0x1B, 0xE4}}}), Gslesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 16);
        auto acht = [](int v) {
            const int fuenf = 2 * v + v / 8;
            return UInt8(fuenf << 3 | fuenf >> 2);
        };
        pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
            const int farbe = y < 2 ? x + 1 : std::vector<int>{8, 13, 2, 7, 11, 14, 1, 4}[std::size_t(x)];
            const int rot = y == 0 ? farbe : 15 - farbe;
            EXPECT_EQ(p.rot, acht(rot)) << x << "," << y;
            EXPECT_EQ(p.gruen, acht(y == 0 ? farbe : 0)) << x << "," << y;
        });
    }
    // A first block of length 7 ends the search; no MAIN block.
    Bytes kurz = {7, 0, 0, 0, 0, 0, 0};
    kurz.insert(kurz.end(), ohnepalette.begin(), ohnepalette.end());
    EXPECT_FALSE(Gelesen(kurz, Gslesen).ok);
    EXPECT_FALSE(Gelesen(block("MULTIPAL", mehr), Gslesen).ok);
    // Line counts the directory cannot hold, and a cut file.
    Bytes zuviel = ohnepalette;
    zuviel[5 + 4 + 6 + 32] = 0x7F;
    EXPECT_FALSE(Gelesen(zuviel, Gslesen).ok);
}

}  // namespace
