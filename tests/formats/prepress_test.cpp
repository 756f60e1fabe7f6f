// Scitex CT and IRIS readers on small files built by hand (no common tool
// writes either format): the separations, the resolution, the line-work
// runs, and files that are too short or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "formats/core/LaterCoreReaders.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

void Text(Bytes& b, std::size_t o, const std::string& t) {
    for (std::size_t i = 0; i < t.size(); ++i) b[o + i] = UInt8(t[i]);
}

// A Scitex header: type, units, mask, sizes in units and pixels; the image
// data follows at 2048.
Bytes Scitex(const char* typ, UInt8 einheit, UInt16 maske, const std::string& hoehemass,
             const std::string& breitemass, const std::string& hoehe, const std::string& breite, const Bytes& daten) {
    Bytes b(2048, ' ');
    Text(b, 80, typ);
    b[1024] = einheit;
    b[1025] = 0;
    b[1026] = UInt8(maske >> 8);
    b[1027] = UInt8(maske);
    Text(b, 1028, hoehemass);
    Text(b, 1042, breitemass);
    Text(b, 1056, hoehe);
    Text(b, 1068, breite);
    b[1080] = 0;
    b[1081] = 0;
    b.insert(b.end(), daten.begin(), daten.end());
    return b;
}

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    bool abgebrochen = false;
    Gelesen(const Bytes& datei, bool iris) {
        pvtest::Dateiblock block(datei);
        Initbildptr(bild);
        ok = iris ? Irisauspacken(bild, block.block, block.laenge, 1, nullptr, abgebrochen)
                  : Scitexauspacken(bild, block.block, block.laenge, 1, nullptr, abgebrochen);
    }
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    // Bytes 0 to 3 of each 32-bit pixel, or the index at 1 to 8 bits.
    std::vector<std::vector<UInt8>> Pixel() const {
        std::vector<std::vector<UInt8>> p;
        pvtest::Bildpunktedurchgehen(bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& q) {
            if (q.index >= 0)
                p.push_back({UInt8(q.index)});
            else
                p.push_back({q.null, q.rot, q.gruen, q.blau});
        });
        return p;
    }
};

using P = std::vector<std::vector<UInt8>>;

TEST(ScitexReader, SeparationsOfContinuousTone) {
    // Width 3 (rows of 4 bytes a separation), height 2.
    const Bytes cmyk = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0,  // row 0: C, M, Y, K
                        11, 21, 31, 0, 41, 51, 61, 0, 71, 81, 91, 0, 4, 5, 6, 0};
    {
        Gelesen g(Scitex("CT", 1, 15, "+.20E+01", "+.30E+01", "+00002", "+00003", cmyk), false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 32);
        EXPECT_EQ(g.bild->Cmykdaten, 1);
        EXPECT_EQ(g.bild->Formatcode, FourCC("..CT"));
        const P p = g.Pixel();
        ASSERT_EQ(p.size(), 6u);
        EXPECT_EQ(p[0], (std::vector<UInt8>{245, 215, 185, 254}));
        EXPECT_EQ(p[5], (std::vector<UInt8>{255 - 31, 255 - 61, 255 - 91, 255 - 6}));
        EXPECT_DOUBLE_EQ(g.bild->Aufloesungx, 1.0);
    }
    // Black alone: one block a row, a grey image.
    {
        const Bytes k = {0, 128, 255, 9, 7, 8, 9, 9};
        Gelesen g(Scitex("CT", 1, 0x1000, "1", "1", "2", "3", k), false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Cmykdaten, 0);
        EXPECT_EQ(g.Pixel(), (P{{0, 0, 0, 0}, {0, 128, 128, 128}, {0, 255, 255, 255}, {0, 7, 7, 7},
                                {0, 8, 8, 8}, {0, 9, 9, 9}}));
    }
    // Cyan and black: cyan from the first block, black from the second.
    {
        const Bytes ck = {5, 6, 100, 101, 50, 60, 200, 201};  // width 2, height 2
        Gelesen g(Scitex("CT", 1, 0x9000, "1", "1", "2", "2", ck), false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Cmykdaten, 1);
        EXPECT_EQ(g.Pixel(), (P{{250, 0, 0, 155}, {249, 0, 0, 154}, {205, 0, 0, 55}, {195, 0, 0, 54}}));
    }
}

TEST(ScitexReader, ResolutionBitmapAndLineWork) {
    // 101.6 millimetres and 1200 pixels: 300 pixels per inch.
    {
        Gelesen g(Scitex("BM", 0, 0, "+.10160000E+03", "+.10160000E+03", "+00000000002", "+00000001200",
                         Bytes(300, 0xF0)),
                  false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 1200);
        EXPECT_NEAR(g.bild->Aufloesungx, 300.0, 1e-9);
        EXPECT_NEAR(g.bild->Aufloesungy, 2 / 4.0, 1e-9);
        EXPECT_EQ(g.bild->Bildtiefe, 1);
        EXPECT_EQ(g.Pixel()[0], std::vector<UInt8>{1});
        EXPECT_EQ(g.Pixel()[4], std::vector<UInt8>{0});
    }
    // Line work: runs stop at the row's end; a pair (0, 0) ends the row.
    {
        const Bytes lw = {0, 0, 2, 9, 9, 4, 0, 0, /* row 1 */ 0, 0, 1, 3, 0, 0};
        Gelesen g(Scitex("LW", 1, 0, "1", "1", "2", "4", lw), false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 8);
        EXPECT_EQ(g.Pixel(), (P{{9}, {9}, {4}, {4}, {3}, {0}, {0}, {0}}));
    }
}

TEST(ScitexReader, RefusedFiles) {
    const Bytes ct = Scitex("CT", 1, 15, "1", "1", "2", "2", Bytes(16, 1));
    Bytes kurz(ct.begin(), ct.begin() + 2048);
    Bytes anders = ct;
    anders[80] = 'X';
    const Bytes riesig = Scitex("CT", 1, 15, "1", "1", "9000", "2", Bytes(16, 1));
    const Bytes null = Scitex("CT", 1, 15, "1", "1", "0", "2", Bytes(16, 1));
    for (const Bytes* b : {&std::as_const(kurz), &std::as_const(anders), &riesig, &null}) {
        Gelesen g(*b, false);
        EXPECT_FALSE(g.ok);
    }
    // Data that ends early: the missing samples read as no ink; without a
    // whole first row the file is refused.
    Gelesen g(Scitex("CT", 1, 0x1000, "1", "1", "2", "2", Bytes{1, 2}), false);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.Pixel(), (P{{0, 1, 1, 1}, {0, 2, 2, 2}, {0, 255, 255, 255}, {0, 255, 255, 255}}));
    EXPECT_FALSE(Gelesen(Scitex("CT", 1, 0x1000, "1", "1", "2", "2", Bytes{1}), false).ok);
}

// Files whose mask counts the separations from bit 0, with the number of
// separations in the byte before it, as ImageMagick reads them: one is a
// grey picture, four are the inverted ink samples. The width is odd, so
// each separation of a row has a pad byte.
TEST(ScitexReader, SeparationCountAgreesWithImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "convert missing";
    pvtest::TempDir ordner("scitex", std::filesystem::temp_directory_path());
    ASSERT_TRUE(ordner.Made());
    for (const auto& [anzahl, maske] : std::vector<std::pair<UInt8, UInt16>>{{1, 0x0008}, {4, 0x000F}}) {
        SCOPED_TRACE(int(anzahl));
        const SInt32 breite = 3, hoehe = 2;
        Bytes daten;
        for (SInt32 i = 0; i < hoehe * anzahl * 4; ++i) daten.push_back(UInt8(i * 37 + 5));
        Bytes datei = Scitex("CT", 1, maske, "1", "1", "2", "3", daten);
        datei[1025] = anzahl;
        const auto pfad = ordner / "bild.sct";
        pvtool::Schreiben(pfad, datei);
        const auto roh = ordner / "bild.raw";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, pfad.string(), "-depth", "8",
                                        std::string(anzahl == 4 ? "cmyk:" : "gray:") + roh.string()}));
        const Bytes erwartet = pvtool::Lesen(roh);
        ASSERT_EQ(erwartet.size(), std::size_t(breite * hoehe * (anzahl == 4 ? 4 : 1)));

        Gelesen g(datei, false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Cmykdaten, anzahl == 4 ? 1 : 0);
        Bytes gelesen;
        for (const auto& p : g.Pixel()) {
            if (anzahl == 4)
                gelesen.insert(gelesen.end(), p.begin(), p.end());
            else
                gelesen.push_back(p[1]);
        }
        EXPECT_EQ(gelesen, erwartet);
    }
}

Bytes Iris(SInt16 breite, SInt16 hoehe, std::size_t pixelbytes) {
    Bytes b(266, 0);
    b[0] = 248;
    b[1] = 0;
    b[2] = 130;
    b[12] = UInt8(breite);
    b[13] = UInt8(breite >> 8);
    b[14] = UInt8(hoehe);
    b[15] = UInt8(hoehe >> 8);
    b[16] = 32;
    for (std::size_t i = 0; i < pixelbytes; ++i) b.push_back(UInt8(i * 7));
    return b;
}

TEST(IrisReader, PixelsAreCopiedAsCmyk) {
    Gelesen g(Iris(2, 2, 16), true);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Cmykdaten, 1);
    EXPECT_EQ(g.bild->Formatcode, FourCC(".fep"));
    EXPECT_EQ(g.Pixel(), (P{{0, 7, 14, 21}, {28, 35, 42, 49}, {56, 63, 70, 77}, {84, 91, 98, 105}}));

    Bytes falsch = Iris(2, 2, 16);
    falsch[16] = 24;
    for (const Bytes& b : {Iris(2, 2, 15), Iris(0, 2, 16), Iris(-2, 2, 16), falsch}) {
        Gelesen h(b, true);
        EXPECT_FALSE(h.ok);
    }
}

}  // namespace
