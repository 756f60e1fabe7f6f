// The SGI reader: files made by ImageMagick (verbatim and RLE, 1, 3 and 4
// channels, 8 and 16 bits) and a 16-bit RLE file built by hand, decoded
// against ImageMagick's decoding; the header rules; and damaged files,
// refused or reported where ImageMagick refuses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/raster1/Raster1Readers.h"
#include "reader_messages.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::kConvert;

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    explicit Gelesen(const Bytes& datei, const char* name = "test.sgi") {
        pvtest::Dateiblock block(datei);
        Initbildptr(bild);
        bool abgebrochen = false;
        ok = Sgiauspacken(bild, block.block, block.laenge, Str255(name), 1, nullptr, abgebrochen);
    }
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    pvtest::Rgbabild Bild() const {
        pvtest::Rgbabild b;
        b.breite = bild->Bildbreite;
        b.hoehe = bild->Bildhoehe;
        b.rgba = pvtest::Rgbapixel(bild);
        return b;
    }
};

// A test picture with runs and changing neighbours as a PAM file.
void Pamschreiben(const fs::path& pfad, int breite, int hoehe, int kanaele) {
    const char* typ = kanaele == 1 ? "GRAYSCALE" : (kanaele == 3 ? "RGB" : "RGB_ALPHA");
    const std::string kopf = "P7\nWIDTH " + std::to_string(breite) + "\nHEIGHT " + std::to_string(hoehe) + "\nDEPTH " +
                             std::to_string(kanaele) + "\nMAXVAL 65535\nTUPLTYPE " + typ + "\nENDHDR\n";
    Bytes b(kopf.begin(), kopf.end());
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x)
            for (int k = 0; k < kanaele; ++k) {
                const UInt32 v = x < breite / 3 ? UInt32(y * 9000 + k * 100) : UInt32(x * 2111 + y * 313 + k * 7919);
                b.push_back(UInt8(v >> 8));
                b.push_back(UInt8(v));
            }
    pvtool::Schreiben(pfad, b);
}

TEST(SgiReader, ImageMagickFilesDecodeLikeImageMagick) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir ordner;
    struct Fall {
        int kanaele, tiefe;
        const char* kompression;
        UInt8 speicherung;
    };
    const Fall faelle[] = {{1, 8, "None", 0}, {1, 8, "RLE", 1}, {1, 16, "None", 0}, {3, 8, "None", 0},
                           {3, 8, "RLE", 1},  {3, 16, "None", 0}, {4, 8, "None", 0}, {4, 8, "RLE", 1},
                           {4, 16, "None", 0}};
    for (const Fall& f : faelle) {
        const std::string name = std::to_string(f.kanaele) + "x" + std::to_string(f.tiefe) + f.kompression;
        SCOPED_TRACE(name);
        const fs::path pam = ordner / (name + ".pam"), sgi = ordner / (name + ".sgi");
        Pamschreiben(pam, 150, 7, f.kanaele);
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, pam.string(), "-depth", std::to_string(f.tiefe), "-compress",
                                        f.kompression, sgi.string()}));
        const Bytes datei = pvtool::Lesen(sgi);
        ASSERT_GE(datei.size(), 512u);
        // ImageMagick made the variant of this row.
        ASSERT_EQ(datei[2], f.speicherung);
        ASSERT_EQ(datei[3], f.tiefe / 8);
        ASSERT_EQ(datei[11], f.kanaele);
        Gelesen g(datei);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, f.kanaele == 1 ? 8 : 32);
        EXPECT_EQ(g.bild->Formatcode, FourCC("SGI "));
        EXPECT_EQ(g.bild->Alphagworld != nullptr, f.kanaele == 4);
        // 16-bit samples keep their high byte, as ImageMagick's 16-bit
        // decoding cut to its high byte.
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(sgi, ordner.Path(), f.tiefe)), 0);
    }
}

void Be16(Bytes& b, std::size_t o, UInt32 v) {
    b[o] = UInt8(v >> 8);
    b[o + 1] = UInt8(v);
}
void Be32(Bytes& b, std::size_t o, UInt32 v) {
    Be16(b, o, v >> 16);
    Be16(b, o + 2, v & 0xFFFF);
}

Bytes Kopf(UInt8 speicherung, UInt8 bpc, UInt16 dimension, UInt16 x, UInt16 y, UInt16 z) {
    Bytes b(512, 0);
    Be16(b, 0, 474);
    b[2] = speicherung;
    b[3] = bpc;
    Be16(b, 4, dimension);
    Be16(b, 6, x);
    Be16(b, 8, y);
    Be16(b, 10, z);
    Be32(b, 16, bpc == 2 ? 65535 : 255);
    return b;
}

// A 16-bit RLE file, one channel, 5 x 2: a literal run and a repeat run a row.
Bytes Rle16() {
    Bytes b = Kopf(1, 2, 3, 5, 2, 1);
    b.resize(512 + 16);
    const Bytes zeile0 = {0, 0x82, 0x12, 0x34, 0xAB, 0xCD, 0, 0x03, 0x7F, 0xFF, 0, 0};
    const Bytes zeile1 = {0, 0x05, 0xFF, 0x00, 0, 0};
    Be32(b, 512, 528);
    Be32(b, 516, UInt32(528 + zeile0.size()));
    Be32(b, 520, UInt32(zeile0.size()));
    Be32(b, 524, UInt32(zeile1.size()));
    b.insert(b.end(), zeile0.begin(), zeile0.end());
    b.insert(b.end(), zeile1.begin(), zeile1.end());
    return b;
}

TEST(SgiReader, SixteenBitRunsKeepTheHighBytes) {
    const Bytes datei = Rle16();
    Gelesen g(datei);
    ASSERT_TRUE(g.ok);
    // The bottom row is stored first.
    const Bytes erwartet = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0xAB, 0x7F, 0x7F, 0x7F};
    Bytes grau;
    for (std::size_t i = 0; i < g.Bild().rgba.size(); i += 4) grau.push_back(g.Bild().rgba[i]);
    EXPECT_EQ(grau, erwartet);
    if (!pvtool::Vorhanden(kConvert)) return;
    pvtest::TempDir ordner;
    const fs::path pfad = ordner / "rle16.sgi";
    pvtool::Schreiben(pfad, datei);
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(pfad, ordner.Path(), 16)), 0);
}

TEST(SgiReader, HeaderRulesAndDamagedFiles) {
    Bytes ohnemagic = Kopf(0, 1, 2, 2, 1, 1);
    ohnemagic.insert(ohnemagic.end(), {10, 20});
    Be16(ohnemagic, 0, 0x1234);
    EXPECT_FALSE(Gelesen(ohnemagic).ok);
    EXPECT_TRUE(Gelesen(ohnemagic, "picture.rgb").ok);  // the extension stands in for the magic

    Bytes speicherung2 = Kopf(2, 1, 2, 2, 1, 1);
    speicherung2.insert(speicherung2.end(), {10, 20});
    EXPECT_FALSE(Gelesen(speicherung2).ok);
    EXPECT_FALSE(Gelesen(Kopf(0, 3, 2, 2, 1, 1)).ok);
    EXPECT_FALSE(Gelesen(Kopf(0, 1, 2, 0, 1, 1)).ok);
    EXPECT_FALSE(Gelesen(Kopf(0, 1, 2, 2, 1, 1)).ok);  // no samples at all
    EXPECT_FALSE(Gelesen(Bytes(100, 0)).ok);

    // A row start beyond the data: the rows before it are shown, black below.
    Bytes kurz = Rle16();
    Be32(kurz, 516, 90000);
    Gelesen g(kurz);
    ASSERT_TRUE(g.ok);
    const auto rgba = g.Bild().rgba;
    EXPECT_EQ(rgba[0], 0);                 // top row: not decoded
    EXPECT_EQ(rgba[4 * 5], 0x12);  // bottom row
}

// A single row (dimension 1) and rows of one channel (dimension 2) take
// their sizes from the dimension: dimension 1 is one row of one channel
// whatever ysize and zsize say, dimension 2 one channel whatever zsize
// says. Where netpbm reads the file the rows must match its reading;
// ImageMagick takes ysize as it stands and refuses ysize 0, so it is not
// asked.
TEST(SgiReader, OneRowAndOneChannelFollowTheDimension) {
    const Bytes zeile = {0x10, 0x20, 0x30, 0x40, 0x50};
    auto roh = [&](UInt16 dimension, UInt16 y, UInt16 z, int zeilen) {
        Bytes b = Kopf(0, 1, dimension, 5, y, z);
        for (int i = 0; i < zeilen; ++i)
            for (UInt8 v : zeile) b.push_back(UInt8(v + 8 * i));
        return b;
    };
    // One run-length row: one entry in each table.
    auto rle = [&](UInt16 y, UInt16 z) {
        Bytes b = Kopf(1, 1, 1, 5, y, z);
        b.resize(520);
        Be32(b, 512, 520);
        Be32(b, 516, 7);
        b.push_back(0x85);
        b.insert(b.end(), zeile.begin(), zeile.end());
        b.push_back(0);
        return b;
    };
    struct Fall {
        const char* name;
        Bytes datei;
        int hoehe;
        bool netpbm;  // netpbm reads it (and must agree)
    };
    const Fall faelle[] = {
        {"dimension 1, verbatim", roh(1, 1, 1, 1), 1, true},
        {"dimension 1, run-length", rle(1, 1), 1, true},
        {"dimension 1, ysize and zsize 0", roh(1, 0, 0, 1), 1, true},
        {"dimension 1, ysize 3", roh(1, 3, 1, 1), 1, true},
        {"dimension 1, run-length, ysize and zsize 0", rle(0, 0), 1, false},
        {"dimension 2, zsize 3", roh(2, 2, 3, 2), 2, true},
        {"dimension 3, one channel, one row", roh(3, 1, 1, 1), 1, true},
    };
    const bool mitnetpbm = pvtool::Vorhanden("/usr/bin/sgitopnm");
    pvtest::TempDir ordner;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtest::Messages meldungen;
        Gelesen g(f.datei);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(meldungen.Text(), "");
        EXPECT_EQ(g.bild->Bildtiefe, 8);
        const pvtest::Rgbabild bild = g.Bild();
        ASSERT_EQ(bild.breite, 5);
        ASSERT_EQ(bild.hoehe, f.hoehe);
        // Rows are stored bottom row first.
        for (int y = 0; y < f.hoehe; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(bild.rgba[std::size_t(4 * (y * 5 + x))], UInt8(zeile[std::size_t(x)] + 8 * (f.hoehe - 1 - y)))
                    << x << "," << y;
        if (!f.netpbm || !mitnetpbm) continue;
        const fs::path pfad = ordner / "zeile.sgi";
        pvtool::Schreiben(pfad, f.datei);
        std::string pgm;
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/sgitopnm", pfad.string()}, &pgm));
        const std::string kopf = "P5\n5 " + std::to_string(f.hoehe) + "\n255\n";
        ASSERT_EQ(pgm.substr(0, kopf.size()), kopf);
        ASSERT_EQ(pgm.size(), kopf.size() + 5 * std::size_t(f.hoehe));
        for (std::size_t i = 0; i < 5 * std::size_t(f.hoehe); ++i)
            EXPECT_EQ(UInt8(pgm[kopf.size() + i]), bild.rgba[4 * i]) << i;
    }
}

// Damaged files made from ImageMagick's: each is refused, or read with the
// damage message (list 400, 122) and what could be read. Where
// ImageMagick refuses the file the row says so, and ImageMagick is asked.
TEST(SgiReader, DamagedTablesRowsAndHeadersAreRefusedOrReported) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir ordner;
    const fs::path pam = ordner / "quelle.pam", rlepfad = ordner / "rle.sgi", rohpfad = ordner / "raw.sgi";
    Pamschreiben(pam, 40, 20, 3);
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, pam.string(), "-depth", "8", "-compress", "RLE", rlepfad.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, pam.string(), "-depth", "8", "-compress", "None", rohpfad.string()}));
    const Bytes rle = pvtool::Lesen(rlepfad), roh = pvtool::Lesen(rohpfad);
    ASSERT_EQ(rle.at(2), 1);
    ASSERT_EQ(roh.at(2), 0);
    ASSERT_TRUE(Gelesen(rle).ok);
    // The tables: 20 rows x 3 channels of starts, then as many lengths.
    constexpr std::size_t kEintraege = 60, kLaengen = 512 + 4 * kEintraege;
    auto start = [&](std::size_t i) {
        return std::size_t(rle[512 + 4 * i]) << 24 | std::size_t(rle[513 + 4 * i]) << 16 |
               std::size_t(rle[514 + 4 * i]) << 8 | rle[515 + 4 * i];
    };
    auto mit = [](Bytes b, std::size_t o, std::initializer_list<UInt8> werte) {
        for (UInt8 w : werte) b.at(o++) = w;
        return b;
    };
    auto mit32 = [](Bytes b, std::size_t o, UInt32 v) {
        Be32(b, o, v);
        return b;
    };
    // Row 7 of the first channel: its first code ends the row at once, its
    // first run grows to 127 pixels, or the row is one run of 45 pixels
    // (the width is 40) and its end code.
    const std::size_t zeile7 = start(7);
    const UInt8 code = rle.at(zeile7);
    ASSERT_NE(code & 127, 0);
    const UInt8 laenger = UInt8((code & 128) | 127);
    enum Ausgang { kAbgelehnt, kGemeldet };
    struct Fall {
        const char* name;
        Bytes datei;
        const char* dateiname;
        Ausgang ausgang;
        bool imweigert;  // ImageMagick refuses it
    };
    const Fall faelle[] = {
        {"a row start past the file", mit32(rle, 512 + 4 * 5, UInt32(rle.size() + 100)), "a.sgi", kGemeldet, true},
        {"a row length past the file", mit32(rle, kLaengen + 4 * 5, UInt32(rle.size())), "a.sgi", kGemeldet, true},
        {"the last row's length past the file", mit32(rle, kLaengen + 4 * 59, UInt32(rle.size())), "a.sgi",
         kGemeldet, false},
        {"a row ending before the width", mit(rle, zeile7, {0}), "a.sgi", kGemeldet, false},
        {"a run past the width", mit(rle, zeile7, {laenger}), "a.sgi", kGemeldet, true},
        {"a run past the width, then the end code", mit(rle, zeile7, {45, 9, 0}), "a.sgi", kGemeldet, false},
        {"run-length rows cut off", Bytes(rle.begin(), rle.end() - std::ptrdiff_t(rle.size() / 3)), "a.sgi",
         kGemeldet, false},
        {"verbatim rows cut off", Bytes(roh.begin(), roh.end() - std::ptrdiff_t(roh.size() / 3)), "a.sgi",
         kGemeldet, true},
        {"width 65535", mit(rle, 6, {0xFF, 0xFF}), "a.sgi", kAbgelehnt, true},
        {"width 65535, verbatim", mit(roh, 6, {0xFF, 0xFF}), "a.sgi", kAbgelehnt, true},
        {"three dimensions without channels", mit(roh, 10, {0, 0}), "a.sgi", kAbgelehnt, true},
        {"no magic", mit(roh, 0, {0x12, 0x34}), "a.sgi", kAbgelehnt, true},
        {"no magic, named .rgb", mit(roh, 0, {0x12, 0x34}), "a.rgb", kGemeldet, true},
        {"storage 2", mit(roh, 2, {2}), "a.sgi", kAbgelehnt, true},
        {"3 bytes a sample", mit(roh, 3, {3}), "a.sgi", kAbgelehnt, true},
        {"2 bytes a sample over 1-byte data", mit(roh, 3, {2}), "a.sgi", kGemeldet, true},
        {"4 dimensions", mit(roh, 4, {0, 4}), "a.sgi", kAbgelehnt, true},
        {"verbatim rows marked run-length", mit(roh, 2, {1}), "a.sgi", kGemeldet, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.imweigert) {
            const fs::path pfad = ordner / ("kaputt-" + std::string(f.dateiname)), png = ordner / "kaputt.png";
            pvtool::Schreiben(pfad, f.datei);
            fs::remove(png);
            EXPECT_FALSE(pvtool::Ausfuehren({kConvert, "sgi:" + pfad.string(), png.string()}) && fs::exists(png))
                << "ImageMagick reads it";
        }
        pvtest::Messages meldungen;
        Gelesen g(f.datei, f.dateiname);
        if (f.ausgang == kAbgelehnt) {
            EXPECT_FALSE(g.ok);
        } else {
            ASSERT_TRUE(g.ok);
            EXPECT_NE(meldungen.Text().find(pvtest::Message(122, f.dateiname)), std::string::npos) << meldungen.Text();
        }
    }
}

}  // namespace
