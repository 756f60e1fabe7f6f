// TealPaint databases: pictures of one record, of tiles and of layers read
// from the sample files of scripts/make-texture-fixtures; pictures appended
// and read back; BMP exchange judged by netpbm's bmptopnm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/TealPaint.h"
#include "platform/memory/MacMemory.h"
#include "texture_fixtures.h"
#include "../support/external_tools.h"
#include "../support/temp_dir.h"
#include "../support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

// Checks the TealPaint codec from both sides: sample databases are decoded and compared with
// colours computed from a pixel's position, and pictures appended to new databases are read back
// through the same decoder. Bild decodes on construction and keeps its own copy of the pixels, so
// a test checks status and size first and then asks for single pixels. Expected colours run from
// Musterindex through the codec's record palette, some entries of which the run-length test pins
// to fixed values. The sample path stays empty when the fixtures are missing, so that a test can
// assert on it.
fs::path Muster() {
    const fs::path& wurzel = pvtest::TextureFixtures();
    return wurzel.empty() ? wurzel : wurzel / "tealpaint";
}

struct Datei {
    std::FILE* f;
    // f stays null when the file cannot be opened, and the destructor then closes nothing. A copy
    // would close the same handle twice, so a Datei must not be copied.
    explicit Datei(const fs::path& p) : f(std::fopen(p.c_str(), "rb")) {}
    ~Datei() {
        if (f) std::fclose(f);
    }
};

struct Bild {
    SInt32 status = 0;
    SInt16 breite = 0, hoehe = 0;
    Bytes rgb;
    // The decoder hands over a buffer that is copied and released here, so a Bild owns nothing but
    // its vector. When no buffer comes back, rgb stays empty.
    Bild(std::FILE* f, SInt16 n) {
        Ptr p = nullptr;
        status = TealPaintDecodeImage(f, n, &p, &breite, &hoehe);
        if (p) {
            rgb.assign(reinterpret_cast<UInt8*>(p), reinterpret_cast<UInt8*>(p) + std::size_t(breite) * std::size_t(hoehe) * 3);
            DisposePtr(p);
        }
    }
    // Packs three bytes, red first, into 0xRRGGBB. There is no range check: x and y must lie
    // inside a decoded picture, or the read runs past rgb.
    UInt32 Pixel(SInt32 x, SInt32 y) const {
        const UInt8* p = rgb.data() + 3 * (std::size_t(y) * std::size_t(breite) + std::size_t(x));
        return UInt32(p[0]) << 16 | UInt32(p[1]) << 8 | p[2];
    }
};

UInt32 Satzfarbe(int index) {
    UInt32 p[256];
    TealPaintBuildRecordPalette(p, 255, 255, 255);
    return p[index];
}
// Gives 0 to 229. Column and row weigh differently, so swapped axes or misplaced tiles show: (7,
// 30) gives 21 + 150 = 171, while (30, 7) gives 90 + 35 = 125.
int Musterindex(int x, int y) { return (x * 3 + y * 5) % 230; }

TEST(TealPaintReading, OneRecordTilesAndTitles) {
    ASSERT_FALSE(Muster().empty()) << "the fixture script failed";
    {
        Datei d(Muster() / "sunset.pdb");
        SInt16 anzahl = 0, breite = 0, hoehe = 0, zeilen = 0, spalten = 0;
        char titel[1000];
        ASSERT_EQ(TealPaintGetImageInfo(d.f, &anzahl, 0, titel, nullptr, &zeilen, &spalten, &breite, &hoehe, nullptr,
                                        nullptr, nullptr),
                  0);
        EXPECT_EQ(anzahl, 1);
        EXPECT_STREQ(titel, "Sunset");
        EXPECT_EQ(breite, 100);
        EXPECT_EQ(hoehe, 80);
        const Bild b(d.f, 0);
        ASSERT_EQ(b.status, 0);
        ASSERT_EQ(b.breite, 100);
        for (SInt32 y = 0; y < 80; y += 7)
            for (SInt32 x = 0; x < 100; x += 3) ASSERT_EQ(b.Pixel(x, y), Satzfarbe(Musterindex(x, y))) << x << "," << y;
    }
    Datei d(Muster() / "sky.pdb");
    SInt16 anzahl = 0, erster = 0, zeilen = 0, spalten = 0, breite = 0, hoehe = 0;
    SInt32 bytes = 0;
    char titel[1000];
    // Picture number -1 asks for the count alone, and null stands for each result not wanted.
    ASSERT_EQ(TealPaintGetImageInfo(d.f, &anzahl, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    EXPECT_EQ(anzahl, 3);
    ASSERT_EQ(TealPaintGetImageInfo(d.f, nullptr, 1, titel, &erster, &zeilen, &spalten, &breite, &hoehe, nullptr,
                                    nullptr, &bytes),
              0);
    EXPECT_STREQ(titel, "Sky");
    // Picture 0 takes up record 0, so the 2 x 2 tiles of picture 1 are records 1 to 4, the range
    // the sum below runs over.
    EXPECT_EQ(erster, 1);
    EXPECT_EQ(zeilen, 2);
    EXPECT_EQ(spalten, 2);
    EXPECT_EQ((std::pair<int, int>{breite, hoehe}), (std::pair<int, int>{200, 300}));
    SInt32 summe = 0;
    for (SInt16 r = 1; r <= 4; ++r) {
        SInt32 laenge = 0;
        ASSERT_TRUE(TealPaintReadRecordInfo(d.f, r, nullptr, nullptr, nullptr, nullptr, &laenge, nullptr, nullptr));
        summe += laenge;
    }
    EXPECT_EQ(bytes, summe);
    const Bild sky(d.f, 1);
    ASSERT_EQ(sky.status, 0);
    ASSERT_EQ((std::pair<int, int>{sky.breite, sky.hoehe}), (std::pair<int, int>{200, 300}));
    // The pattern runs on across the whole 200 x 300 picture and does not restart in a tile, so a
    // tile put in the wrong place gives wrong indices.
    for (SInt32 y = 0; y < 300; y += 11)
        for (SInt32 x = 0; x < 200; x += 7) ASSERT_EQ(sky.Pixel(x, y), Satzfarbe(Musterindex(x, y))) << x << "," << y;
    ASSERT_EQ(TealPaintGetImageInfo(d.f, nullptr, 2, titel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    EXPECT_STREQ(titel, "After Tab");
    const Bild nach(d.f, 2);
    ASSERT_EQ(nach.status, 0);
    // The low bits stay zero and are not filled from the high ones: 31 << 3 is 0xF8 and 63 << 2 is
    // 0xFC, so full red reads 0xF80000 and not 0xFF0000.
    EXPECT_EQ(nach.Pixel(0, 0), 0xF80000u);  // 16 bits, 5-6-5
    EXPECT_EQ(nach.Pixel(1, 0), 0x00FC00u);
    EXPECT_EQ(nach.Pixel(2, 0), 0x0000F8u);
    // A picture number past the end is refused.
    EXPECT_EQ(TealPaintGetImageInfo(d.f, nullptr, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              -1);
    const Bild fehlt(d.f, 3);
    EXPECT_EQ(fehlt.status, -1);
    EXPECT_TRUE(fehlt.rgb.empty());
}

TEST(TealPaintReading, LayersDepthsAndDamage) {
    {
        Datei d(Muster() / "layers.pdb");
        SInt16 ebenen = 0;
        ASSERT_EQ(TealPaintGetImageInfo(d.f, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        &ebenen, nullptr),
                  0);
        EXPECT_EQ(ebenen, 2);
        const Bild b(d.f, 0);
        ASSERT_EQ(b.status, 0);
        ASSERT_EQ((std::pair<int, int>{b.breite, b.hoehe}), (std::pair<int, int>{100, 50}));
        // The pattern of the layer beneath would give 21 + 75 = 96 here, so entry 5 must come from
        // above.
        EXPECT_EQ(b.Pixel(7, 15), Satzfarbe(5));                    // the upper layer's band
        EXPECT_EQ(b.Pixel(7, 30), Satzfarbe(Musterindex(7, 30)));  // white above: the layer beneath
    }
    {
        Datei d(Muster() / "depths.pdb");
        const Bild eins(d.f, 0), zwei(d.f, 2), vier(d.f, 3);
        ASSERT_EQ(eins.status, 0);
        ASSERT_EQ(eins.breite, 10);
        const int bits[2][10] = {{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 10; ++x) EXPECT_EQ(eins.Pixel(x, y), bits[y][x] ? 0u : 0xFFFFFFu) << x << "," << y;
        ASSERT_EQ(zwei.status, 0);
        const int grau2[4] = {0, 221, 218, 255};
        for (int x = 0; x < 4; ++x) EXPECT_EQ(zwei.Pixel(x, 0), Satzfarbe(grau2[x]));
        ASSERT_EQ(vier.status, 0);
        EXPECT_EQ(vier.Pixel(0, 0), Satzfarbe(0));
        EXPECT_EQ(vier.Pixel(1, 0), Satzfarbe(255));
        EXPECT_EQ(vier.Pixel(2, 0), Satzfarbe(25));
        EXPECT_EQ(vier.Pixel(3, 0), Satzfarbe(221));
    }
    {
        // Widths above 32,767 do not fit the 16-bit width given back: refused.
        Datei d(Muster() / "wide.pdb");
        // Record 0 has the greatest width that fits, 32,767, and is decoded; record 1 must end
        // with a null pointer and width 0.
        for (SInt16 satz : {0, 1}) {
            Ptr pixel = nullptr;
            SInt16 w = 0, h = 0;
            TealPaintDecodeRecord(d.f, satz, &pixel, &w, &h);
            EXPECT_EQ(pixel != nullptr, satz == 0) << satz;
            EXPECT_EQ(w, satz == 0 ? 0x7FFF : 0) << satz;
            if (pixel) DisposePtr(pixel);
        }
    }
    Datei d(Muster() / "truncated.pdb");
    const Bild b(d.f, 0);  // rows past the end read as 0xFF: black
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.Pixel(99, 79), 0u);
    // The damage does not spoil the rows that are there: the first pixel is still pattern index 0.
    EXPECT_EQ(b.Pixel(0, 0), Satzfarbe(0));
}

TEST(TealPaintReading, RunLengthStreamAndPacking) {
    struct Fall {
        Bytes gepackt, klar;
    };
    // The low bit of a header byte marks a run, the bits above it hold the count less one: 0x07 is
    // 3 << 1 | 1, four times the next byte; 0x06 is 3 << 1, four bytes as they stand; 0x01 is a
    // run of one.
    for (const Fall& f : {Fall{{0x07, 0x2A}, {0x2A, 0x2A, 0x2A, 0x2A}}, Fall{{0x06, 1, 2, 3, 4}, {1, 2, 3, 4}},
                          Fall{{0x01, 9}, {9}}}) {
        std::FILE* t = std::tmpfile();
        ASSERT_NE(t, nullptr);
        std::fwrite(f.gepackt.data(), 1, f.gepackt.size(), t);
        // A stream opened for update needs a reposition between writing and reading, and the
        // reader has to start at the first header byte.
        std::rewind(t);
        RleStream s;
        RleStreamBegin(s, t);
        Bytes aus;
        for (std::size_t i = 0; i < f.klar.size(); ++i) aus.push_back(RleStreamReadByte(s));
        RleStreamEnd(s);
        std::fclose(t);
        EXPECT_EQ(aus, f.klar);
    }
    EXPECT_EQ(pv::tealpaint::RlePack(Bytes{1, 1, 1, 1}.data(), 4), (Bytes{0x07, 0x01}));
    EXPECT_EQ(pv::tealpaint::RlePack(Bytes{1, 2, 3}.data(), 3), (Bytes{0x04, 1, 2, 3}));
    EXPECT_EQ(pv::tealpaint::RlePack(Bytes{9}.data(), 1), (Bytes{0x01, 9}));
    // Any data unpacks to itself; the limited packer refuses what would grow.
    Bytes daten;
    // In a group of seven, three bytes are 0x55 and four come from a ramp, such as 111 >> 3 = 13
    // for i = 3 and 148 >> 3 = 18 for i = 4, so repeated and changing bytes alternate.
    for (int i = 0; i < 5000; ++i) daten.push_back(UInt8(i % 7 < 3 ? 0x55 : (i * 37) >> 3));
    const Bytes p = pv::tealpaint::RlePack(daten.data(), daten.size());
    std::FILE* t = std::tmpfile();
    std::fwrite(p.data(), 1, p.size(), t);
    std::rewind(t);
    RleStream s;
    RleStreamBegin(s, t);
    Bytes zurueck;
    for (std::size_t i = 0; i < daten.size(); ++i) zurueck.push_back(RleStreamReadByte(s));
    std::fclose(t);
    EXPECT_EQ(zurueck, daten);
    Bytes aus(3);
    // Three different bytes would pack to four, a header and the bytes themselves, which is more
    // than the input; 0 says that nothing was packed.
    EXPECT_EQ(RlePackBytes(Bytes{1, 2, 3}.data(), aus.data(), 3), 0);

    UInt32 system[256], satz[256];
    PalmBuildSystemPalette(system);
    TealPaintBuildRecordPalette(satz, 255, 255, 255);
    EXPECT_EQ(system[0], 0xFFFFFFu);
    // Entries 0 to 215 are the cube of six levels a component, 6 * 6 * 6 = 216, from white down to
    // 0x111111; the greys start at 216. The two palettes differ at entry 224, so an index must be
    // looked up in the right one.
    EXPECT_EQ(system[215], 0x111111u);
    EXPECT_EQ(system[216], 0x222222u);
    EXPECT_EQ(system[224], 0x880000u);
    EXPECT_EQ(satz[224], 0xEEEEEEu);
    EXPECT_EQ(satz[229], 0x008888u);
    EXPECT_EQ(satz[230], 0u);
}

class TealPaintWriting : public ::testing::Test {
protected:
    pvtest::TempDir ordner_;
    std::string Pfad(const char* n) const { return (fs::path(ordner_.Path()) / n).string(); }
};

TEST_F(TealPaintWriting, PictureBecomesNamedTilesWithWhiteBeyond) {
    const std::string db = Pfad("new.pdb");
    ASSERT_EQ(TealPaintCreateDatabase(db.c_str()), 0);
    EXPECT_EQ(fs::file_size(db), 80u);
    fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const fs::perms modus = fs::status(db).permissions();
    Bytes bgr(200 * 100 * 3, 0);  // black
    // The source size comes first, then the target size, the bits a pixel and the dithering. At
    // 160 columns a tile, 200 columns need two tiles, and the second holds 200 - 160 = 40 columns
    // of picture.
    ASSERT_EQ(TealPaintAppendImage(db.c_str(), "Wide", bgr.data(), 200, 100, 200, 100, 4, false, 0, 0), 0);
    Datei d(db);
    char name[1000];
    SInt16 w = 0, tiefe = 0;
    ASSERT_TRUE(TealPaintReadRecordInfo(d.f, 0, name, &w, nullptr, &tiefe, nullptr, nullptr, nullptr));
    EXPECT_STREQ(name, "#(0,0) - 200x100 Wide");
    EXPECT_EQ(w, 160);
    EXPECT_EQ(tiefe, 4);
    ASSERT_TRUE(TealPaintReadRecordInfo(d.f, 1, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ(name, "#(1,0) - 200x100 Wide");
    Ptr kachel = nullptr;
    SInt16 kw = 0, kh = 0;
    TealPaintDecodeRecord(d.f, 1, &kachel, &kw, &kh);
    ASSERT_NE(kachel, nullptr);
    const auto* k = reinterpret_cast<const UInt8*>(kachel);
    EXPECT_EQ(k[3 * 39], 0);     // column 39 of the tile: picture
    EXPECT_EQ(k[3 * 40], 255);   // column 40: white
    EXPECT_EQ(k[3 * (160 * 120 + 5)], 255);  // below the picture
    DisposePtr(kachel);
    const Bild b(d.f, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ((std::pair<int, int>{b.breite, b.hoehe}), (std::pair<int, int>{200, 100}));
    EXPECT_EQ(b.Pixel(199, 99), 0u);
    // A second picture is appended behind the first; the file is whole.
    ASSERT_EQ(TealPaintAppendImage(db.c_str(), "Small", bgr.data(), 200, 100, 50, 25, 1, true, 0, 0), 0);
    // A new handle is needed: d was opened before the append and may hold old bytes in its buffer.
    Datei e(db);
    SInt16 anzahl = 0;
    TealPaintGetImageInfo(e.f, &anzahl, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
    EXPECT_EQ(anzahl, 2);
    const Bild klein(e.f, 1);
    ASSERT_EQ(klein.status, 0);
    EXPECT_EQ((std::pair<int, int>{klein.breite, klein.hoehe}), (std::pair<int, int>{50, 25}));
    EXPECT_EQ(klein.Pixel(10, 10), 0u);
    EXPECT_EQ(Bild(e.f, 0).Pixel(5, 5), 0u);
    // The database keeps its permissions, nothing is left beside it, and a
    // missing database is refused.
    EXPECT_EQ(fs::status(db).permissions(), modus);
    EXPECT_EQ(std::distance(fs::directory_iterator(ordner_.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(TealPaintAppendImage(Pfad("none.pdb").c_str(), "x", bgr.data(), 200, 100, 200, 100, 8, false, 0, 0), -17);
}

// 8 bits without dithering: each component is cut to a multiple of 43,
// then the pixel becomes the nearest colour of the system palette's cube
// (levels FF, CC, 99, 66, 33, 11) or grey ramp, within the writer's +-3
// checkerboard nudge: (190, 70, 120) gives (172, 43, 86), nearest 0x993366;
// (0, 255, 200) gives (0, 215, 172), nearest 0x11CC99.
TEST_F(TealPaintWriting, EightBitsTakeTheNearestSystemColour) {
    const std::string db = Pfad("acht.pdb");
    ASSERT_EQ(TealPaintCreateDatabase(db.c_str()), 0);
    Bytes bild;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Bytes farbe = x < 4 ? Bytes{190, 70, 120} : Bytes{0, 255, 200};
            bild.insert(bild.end(), farbe.begin(), farbe.end());
        }
    ASSERT_EQ(TealPaintAppendImage(db.c_str(), "Acht", bild.data(), 8, 8, 8, 8, 8, false, 0, 0), 0);
    Datei d(db);
    const Bild b(d.f, 0);
    ASSERT_EQ(b.status, 0);
    // All 64 pixels are checked because the nudge changes from pixel to pixel. It must not tip the
    // choice: 172 moves between 169 and 175 and stays under 178.5, the middle between 0x99 = 153
    // and 0xCC = 204.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(b.Pixel(x, y), x < 4 ? 0x993366u : 0x11CC99u) << x << "," << y;
}

// 16 bits keep 5, 6 and 5 bits of every pixel; the picture read back and
// written as BMP is what bmptopnm finds in that BMP.
TEST_F(TealPaintWriting, SixteenBitRoundTripAndBmpExchange) {
    const SInt32 w = 170, h = 150;
    Bytes bgr;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            bgr.insert(bgr.end(), {UInt8(x * 3 + y), UInt8(y * 5 - x), UInt8((x * y) >> 3)});
    const std::string db = Pfad("sixteen.pdb");
    ASSERT_EQ(TealPaintCreateDatabase(db.c_str()), 0);
    ASSERT_EQ(TealPaintAppendImage(db.c_str(), "Round trip", bgr.data(), w, h, w, h, 16, false, 0, 0), 0);
    Datei d(db);
    const Bild b(d.f, 0);
    ASSERT_EQ(b.status, 0);
    ASSERT_EQ((std::pair<int, int>{b.breite, b.hoehe}), (std::pair<int, int>{w, h}));
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const UInt8* q = bgr.data() + 3 * (std::size_t(y) * w + std::size_t(x));
            // Blue comes first in this source and last in Pixel's value. At (1, 0) the bytes are
            // 3, 255 and 0; the masks leave 0, 0xFC and 0, so 0x00FC00 is expected.
            const UInt32 erwartet = UInt32(q[2] & 0xF8) << 16 | UInt32(q[1] & 0xFC) << 8 | (q[0] & 0xF8);
            ASSERT_EQ(b.Pixel(x, y), erwartet) << x << "," << y;
        }

    const std::string bmp = Pfad("sixteen.bmp");
    ASSERT_EQ(BmpWriteRgb(bmp.c_str(), b.rgb.data(), w, h), 0);
    // A missing bmptopnm skips this block alone; the brightness and BMP reading checks still run.
    if (pvtool::Vorhanden("/usr/bin/bmptopnm")) {
        const std::string ppm = Pfad("sixteen.ppm");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/bmptopnm", bmp}, ppm));
        const Bytes p = pvtool::Lesen(ppm);
        const std::string kopf = "P6\n170 150\n255\n";
        ASSERT_GE(p.size(), kopf.size());
        EXPECT_EQ(std::string(p.begin(), p.begin() + std::ptrdiff_t(kopf.size())), kopf);
        // After its header a P6 file holds red, green and blue bytes from the top row down, the
        // order of b.rgb, so the two compare whole. The width also tests BMP row padding: 170 * 3
        // = 510 bytes are filled to 512.
        EXPECT_TRUE(Bytes(p.begin() + std::ptrdiff_t(kopf.size()), p.end()) == b.rgb) << "bmptopnm reads other pixels";
    }
    // Brightness 100 lifts every lightness by 128: black becomes middle
    // grey, the lighter half white.
    ASSERT_EQ(TealPaintAppendImage(db.c_str(), "Bright", bgr.data(), w, h, w, h, 16, false, 100, 0), 0);
    Datei e(db);
    const Bild hell(e.f, 1);
    ASSERT_EQ(hell.status, 0);
    EXPECT_EQ(hell.Pixel(0, 0), 0x808080u);
    int weiss = 0;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const UInt8* q = bgr.data() + 3 * (std::size_t(y) * w + std::size_t(x));
            // Lightness is half of max + min, so a sum of 256 means 128 or more, and adding 128
            // reaches the top: white, read back as 0xF8FCF8 after the cut to 16 bits. Darker
            // pixels are passed over.
            if (std::max({q[0], q[1], q[2]}) + std::min({q[0], q[1], q[2]}) < 256) continue;
            ASSERT_EQ(hell.Pixel(x, y), 0xF8FCF8u) << x << "," << y;
            ++weiss;
        }
    // Without this the loop could pass by skipping every pixel.
    EXPECT_GT(weiss, 1000);

    SInt32 bw = 0, bh = 0, bits = 0;
    Ptr zurueck = nullptr;
    ASSERT_EQ(BmpReadRgb(bmp.c_str(), &bw, &bh, &bits, &zurueck), 0);
    // The reader widens 170 columns to 176 and keeps the 150 rows, so offsets into this buffer
    // count 176 pixels a row: (100, 70) starts at 3 * (70 * 176 + 100) = 37260.
    EXPECT_EQ((std::vector<SInt32>{bw, bh, bits}), (std::vector<SInt32>{176, 150, 24}));
    const auto* z = reinterpret_cast<const UInt8*>(zurueck);
    const UInt32 p = b.Pixel(100, 70);
    const UInt8* q = z + 3 * (70 * 176 + 100);
    EXPECT_EQ((Bytes{q[0], q[1], q[2]}), (Bytes{UInt8(p), UInt8(p >> 8), UInt8(p >> 16)}));  // blue first
    EXPECT_EQ((Bytes{z[3 * 175], z[3 * 175 + 1], z[3 * 175 + 2]}), (Bytes{255, 255, 255}));
    DisposePtr(zurueck);
}

TEST_F(TealPaintWriting, SmallPaletteBmpIsWidenedWithWhite) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    const std::string bmp = Pfad("small.bmp");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "100x50", "xc:#102030", "-type", "Palette",
                                    "BMP3:" + bmp}));
    SInt32 w = 0, h = 0, bits = 0;
    Ptr p = nullptr;
    ASSERT_EQ(BmpReadRgb(bmp.c_str(), &w, &h, &bits, &p), 0);
    EXPECT_EQ((std::vector<SInt32>{w, h}), (std::vector<SInt32>{160, 144}));
    EXPECT_LE(bits, 8);
    const auto* z = reinterpret_cast<const UInt8*>(p);
    EXPECT_EQ((Bytes{z[0], z[1], z[2]}), (Bytes{0x30, 0x20, 0x10}));
    // Column 100 is the first one right of the picture, in its last row, 49; row 100, tested next,
    // lies below all 50.
    const UInt8* aussen = z + 3 * (49 * 160 + 100);
    EXPECT_EQ((Bytes{aussen[0], aussen[1], aussen[2]}), (Bytes{255, 255, 255}));
    const UInt8* unten = z + 3 * (100 * 160 + 5);
    EXPECT_EQ(unten[0], 255);
    DisposePtr(p);
    Bytes kein(60, 0);
    pvtool::Schreiben(Pfad("bad.bmp"), kein);
    // Sixty zero bytes lack the BM signature and give -49; a file that is not there gives -48.
    EXPECT_EQ(BmpReadRgb(Pfad("bad.bmp").c_str(), &w, &h, &bits, &p), -49);
    EXPECT_EQ(BmpReadRgb(Pfad("none.bmp").c_str(), &w, &h, &bits, &p), -48);
}

}  // namespace
