// The BMP reader: files written by ImageMagick and netpbm at every depth and
// header kind, read pixel by pixel against ImageMagick's own decoding of the
// same file; the reader's rules for odd headers; and damaged files, which
// must end in false or a partial image without any read outside the data.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Bmp.h"
#include "formats/core/CoreReaders.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "support/temp_dir.h"


namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Vorhanden;
using pvtool::Ausfuehren;
using pvtool::Lesen;
using pvtool::Schreiben;
using pvtest::Abweichung;

using pvtool::kConvert;
const char* const kPpmtobmp = "/usr/bin/ppmtobmp";

UInt32 Le32(const Bytes& b, std::size_t o) {
    return UInt32(b[o]) | UInt32(b[o + 1]) << 8 | UInt32(b[o + 2]) << 16 | UInt32(b[o + 3]) << 24;
}
void Setze16(Bytes& b, std::size_t o, UInt32 v) {
    b[o] = UInt8(v);
    b[o + 1] = UInt8(v >> 8);
}
void Setze32(Bytes& b, std::size_t o, UInt32 v) {
    Setze16(b, o, v);
    Setze16(b, o + 2, v >> 16);
}

using Bild = pvtest::Rgbabild;

// ImageMagick's decoding of a file.
Bild ImageMagick(const fs::path& datei, const fs::path& ordner) { return pvtest::ImageMagickRgba(datei, ordner); }

// What our reader makes of the bytes: the record and the pixels as RGBA (the
// palette for indexed depths; alpha from the alpha channel, else opaque).
struct Ergebnis {
    bool ok = false;
    Bildrec* bild = nullptr;
    Bild bildpunkte;
    ~Ergebnis() {
        if (bild) Fensterinhaltloeschen(bild);
    }
};

void Auslesen(Ergebnis& e) {
    ASSERT_NE(e.bild->Bildgworld, nullptr);
    e.bildpunkte.breite = e.bild->Bildbreite;
    e.bildpunkte.hoehe = e.bild->Bildhoehe;
    e.bildpunkte.rgba = pvtest::Rgbapixel(e.bild);
}

// Reads the bytes as the open routine hands them over: a block of the file
// followed by 8,192 zero bytes.
void Oeffnen(Ergebnis& e, const Bytes& datei, const char* name = "test.bmp") {
    pvtest::Dateiblock block(datei);
    ASSERT_NE(block.block, nullptr);
    Initbildptr(e.bild);
    ASSERT_NE(e.bild, nullptr);
    e.ok = Bmpauspacken(e.bild, block.block, block.laenge, Str255(name), true, 1, nullptr);
    if (e.ok) Auslesen(e);
}

// ---- Building files by hand

struct Kopf {
    SInt32 breite = 4, hoehe = 3;
    UInt16 bpp = 24;
    UInt32 kompression = 0;
    UInt32 kopfgroesse = 40;
    UInt32 farben = 0;
    SInt32 xppm = 0, yppm = 0;
};

// File header, an info header of `kopfgroesse` bytes, then `zusatz` (masks or
// colour table) and the pixel data; the data offset points at the data.
Bytes Bmpdatei(const Kopf& k, const Bytes& zusatz, const Bytes& daten) {
    Bytes b(14 + k.kopfgroesse, 0);
    b[0] = 'B';
    b[1] = 'M';
    Setze32(b, 14, k.kopfgroesse);
    if (k.kopfgroesse == 12) {
        Setze16(b, 18, UInt32(k.breite));
        Setze16(b, 20, UInt32(k.hoehe));
        Setze16(b, 22, 1);
        Setze16(b, 24, k.bpp);
    } else {
        Setze32(b, 18, UInt32(k.breite));
        Setze32(b, 22, UInt32(k.hoehe));
        Setze16(b, 26, 1);
        Setze16(b, 28, k.bpp);
        Setze32(b, 30, k.kompression);
        Setze32(b, 34, UInt32(daten.size()));
        Setze32(b, 38, UInt32(k.xppm));
        Setze32(b, 42, UInt32(k.yppm));
        Setze32(b, 46, k.farben);
    }
    b.insert(b.end(), zusatz.begin(), zusatz.end());
    Setze32(b, 10, UInt32(b.size()));
    b.insert(b.end(), daten.begin(), daten.end());
    Setze32(b, 2, UInt32(b.size()));
    return b;
}

// Colour-table entries (blue, green, red, 0) from RGB triples.
Bytes Farbtabelle(std::initializer_list<std::array<UInt8, 3>> farben) {
    Bytes t;
    for (const auto& f : farben) t.insert(t.end(), {f[2], f[1], f[0], 0});
    return t;
}

// Run-length encodes 4-bit rows (pixel values, bottom row first): runs of
// four or more equal pixels as encoded runs, the rest as literal blocks
// (short ones as one- and two-pixel runs), each row ended by 0 0, then 0 1.
Bytes Rle4(const std::vector<std::vector<UInt8>>& zeilenVonUnten) {
    Bytes out;
    for (const auto& z : zeilenVonUnten) {
        std::size_t i = 0;
        while (i < z.size()) {
            std::size_t lauf = 1;
            while (i + lauf < z.size() && z[i + lauf] == z[i] && lauf < 255) ++lauf;
            if (lauf >= 4) {
                out.insert(out.end(), {UInt8(lauf), UInt8(z[i] << 4 | z[i])});
                i += lauf;
                continue;
            }
            std::size_t n = 0;  // literal pixels up to the next long run
            while (i + n < z.size() && n < 254) {
                std::size_t l = 1;
                while (i + n + l < z.size() && z[i + n + l] == z[i + n] && l < 4) ++l;
                if (l >= 4) break;
                ++n;
            }
            if (n < 3) {
                for (std::size_t k = 0; k < n; k += 2) {
                    const UInt8 zwei = k + 1 < n ? 2 : 1;
                    out.insert(out.end(), {zwei, UInt8(z[i + k] << 4 | (zwei == 2 ? z[i + k + 1] : 0))});
                }
            } else {
                out.insert(out.end(), {0, UInt8(n)});
                const std::size_t bytes = (n + 1) / 2;
                for (std::size_t k = 0; k < bytes; ++k)
                    out.push_back(UInt8(z[i + 2 * k] << 4 | (2 * k + 1 < n ? z[i + 2 * k + 1] : 0)));
                if (bytes % 2) out.push_back(0);
            }
            i += n;
        }
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

// The pixel data of an uncompressed bottom-up file turned into the top-down
// form: negative height, rows in the other order.
Bytes Obenzuerst(const Bytes& datei) {
    Bytes b = datei;
    const UInt32 offset = Le32(b, 10);
    const SInt32 breite = SInt32(Le32(b, 18)), hoehe = SInt32(Le32(b, 22));
    const UInt32 bpp = UInt32(b[28]) | UInt32(b[29]) << 8;
    const std::size_t zeile = (std::size_t(breite) * bpp + 31) / 32 * 4;
    for (SInt32 y = 0; y < hoehe; ++y)
        std::memcpy(&b[offset + std::size_t(y) * zeile], &datei[offset + std::size_t(hoehe - 1 - y) * zeile], zeile);
    Setze32(b, 22, UInt32(-hoehe));
    return b;
}

// ---- Tests against ImageMagick and netpbm

class BmpReader : public testing::Test {
protected:
    void SetUp() override {
        if (!Vorhanden(kConvert)) GTEST_SKIP() << kConvert << " is not installed";
        ASSERT_TRUE(tempDir_.Made());
        ordner = tempDir_.Path();
        saved = *G_origingParameterPtr;
        G_origingParameterPtr->Openbmp1516bit = 0;
        G_messagenormal = false;  // messages land in G_messagestr
        G_messagestr.clear();
        MacheQuelle();
    }
    void TearDown() override {
        *G_origingParameterPtr = saved;
        G_messagenormal = true;
    }

    // A 37 x 23 picture with smooth colours and an alpha ramp: odd sizes, so
    // that every row of every depth ends in padding.
    void MacheQuelle() {
        const int w = 37, h = 23;
        std::string ppm = "P6\n37 23\n255\n";
        std::string pam = "P7\nWIDTH 37\nHEIGHT 23\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const char r = char(x * 7), g = char(y * 11), b = char((x * y) % 256);
                ppm += {r, g, b};
                pam += {r, g, b, char(x < 3 ? 255 : (x * 9 + y * 3) % 256)};
            }
        std::ofstream(ordner / "quelle.ppm", std::ios::binary) << ppm;
        std::ofstream(ordner / "alpha.pam", std::ios::binary) << pam;
    }

    // Writes `ziel` with ImageMagick from the source (or from `von`).
    fs::path Convert(const std::vector<std::string>& optionen, const std::string& ziel,
                     const std::string& von = "quelle.ppm") {
        std::vector<std::string> argv{kConvert, (ordner / von).string()};
        // Colour reductions without dithering: ImageMagick 6 fills a table
        // of some 100 MB for each dithered one, seconds for these small
        // pictures; the files are judged by ImageMagick's reading of them.
        if (std::find(optionen.begin(), optionen.end(), "-colors") != optionen.end()) argv.push_back("+dither");
        argv.insert(argv.end(), optionen.begin(), optionen.end());
        const auto zielpfad = ordner / ziel;
        const auto praefix = ziel.find(':') != std::string::npos ? ziel.substr(0, ziel.find(':') + 1) : std::string();
        const auto name = praefix.empty() ? ziel : ziel.substr(praefix.size());
        argv.push_back(praefix + (ordner / name).string());
        EXPECT_TRUE(Ausfuehren(argv)) << ziel;
        return ordner / name;
    }

    // Reads the file with our reader and with ImageMagick and compares.
    void Vergleichen(const fs::path& datei, const char* fall, int toleranz = 0, bool mitAlpha = true) {
        SCOPED_TRACE(fall);
        const Bytes bytes = Lesen(datei);
        ASSERT_GT(bytes.size(), 54u);
        Ergebnis e;
        Oeffnen(e, bytes);
        ASSERT_TRUE(e.ok);
        const Bild im = ImageMagick(datei, ordner);
        ASSERT_GT(im.breite, 0);
        EXPECT_LE(Abweichung(e.bildpunkte, im, mitAlpha), toleranz);
        EXPECT_TRUE(G_messagestr.empty()) << G_messagestr.str();
    }

    pvtest::TempDir tempDir_{"pv-bmp"};
    fs::path ordner;
    Parameterrec saved;
};

TEST_F(BmpReader, ImageMagickFiles) {
    struct Fall {
        const char* name;
        std::vector<std::string> optionen;
        const char* ziel;
        const char* von;
        UInt32 kopfgroesse;
        UInt16 bpp;
        UInt32 kompression;
        int toleranz = 0;
    };
    // ImageMagick widens 4-bit components by shifting (15 gives 240) where
    // the reader repeats the bits (15 gives 255), and reads a set 1-bit alpha
    // as 128; those two cases are compared with that allowance, and the
    // 1-bit alpha separately.
    const Fall faelle[] = {
        {"24 bits, 40-byte header", {"-type", "truecolor"}, "bmp3:t24.bmp", "quelle.ppm", 40, 24, 0},
        {"24 bits, 124-byte header", {"-type", "truecolor"}, "t24v5.bmp", "quelle.ppm", 124, 24, 0},
        {"8 bits", {"-colors", "200", "-type", "palette", "-compress", "none"}, "bmp3:p8.bmp", "quelle.ppm", 40, 8, 0},
        {"4 bits", {"-colors", "16", "-type", "palette", "-compress", "none"}, "bmp3:p4.bmp", "quelle.ppm", 40, 4, 0},
        {"1 bit", {"-colors", "2", "-type", "palette", "-compress", "none"}, "bmp3:p1.bmp", "quelle.ppm", 40, 1, 0},
        {"RLE8", {"-colors", "60", "-type", "palette", "-compress", "RLE"}, "bmp3:rle8.bmp", "quelle.ppm", 40, 8, 1},
        {"OS/2 24 bits", {"-type", "truecolor"}, "bmp2:os2t.bmp", "quelle.ppm", 12, 24, 0},
        {"OS/2 8 bits", {"-colors", "100", "-type", "palette"}, "bmp2:os2p.bmp", "quelle.ppm", 12, 8, 0},
        {"5-6-5", {"-type", "truecolor", "-define", "bmp:subtype=RGB565"}, "r565.bmp", "quelle.ppm", 124, 16, 3},
        {"5-5-5", {"-type", "truecolor", "-define", "bmp:subtype=RGB555"}, "r555.bmp", "quelle.ppm", 124, 16, 3},
        {"32 bits with alpha", {"-define", "bmp:subtype=ARGB8888"}, "a8888.bmp", "alpha.pam", 124, 32, 3},
        {"4-4-4-4 with alpha", {"-define", "bmp:subtype=ARGB4444"}, "a4444.bmp", "alpha.pam", 124, 16, 3, 15},
        {"1-5-5-5 with alpha", {"-define", "bmp:subtype=ARGB1555"}, "a1555.bmp", "alpha.pam", 124, 16, 3, -1},
    };
    for (const Fall& f : faelle) {
        const fs::path datei = Convert(f.optionen, f.ziel, f.von);
        const Bytes b = Lesen(datei);
        ASSERT_GT(b.size(), 30u) << f.name;
        // The writer made the kind of file the case is about.
        EXPECT_EQ(Le32(b, 14), f.kopfgroesse) << f.name;
        const std::size_t bppOffset = f.kopfgroesse == 12 ? 24 : 28;
        EXPECT_EQ(UInt32(b[bppOffset]) | UInt32(b[bppOffset + 1]) << 8, f.bpp) << f.name;
        if (f.kopfgroesse > 12) {
            EXPECT_EQ(Le32(b, 30), f.kompression) << f.name;
        }
        if (f.toleranz >= 0) {
            Vergleichen(datei, f.name, f.toleranz);
            continue;
        }
        Vergleichen(datei, f.name, 0, false);
        Ergebnis e;
        Oeffnen(e, Lesen(datei));
        const Bild im = ImageMagick(datei, ordner);
        ASSERT_EQ(e.bildpunkte.rgba.size(), im.rgba.size());
        int durchsichtig = 0;
        for (std::size_t i = 3; i < im.rgba.size(); i += 4) {
            EXPECT_EQ(e.bildpunkte.rgba[i], im.rgba[i] ? 255 : 0) << i / 4;
            durchsichtig += im.rgba[i] == 0;
        }
        EXPECT_GT(durchsichtig, 0);
    }
}

TEST_F(BmpReader, NetpbmFiles) {
    if (!Vorhanden(kPpmtobmp)) GTEST_SKIP() << kPpmtobmp << " is not installed";
    Convert({"-colors", "200"}, "q256.ppm");
    Convert({"-colors", "16"}, "q16.ppm");
    Convert({"-colors", "2"}, "q2.ppm");
    struct Fall {
        const char* name;
        std::vector<std::string> optionen;
        const char* von;
    };
    const Fall faelle[] = {
        {"24 bits", {"-bpp", "24"}, "quelle.ppm"},
        {"8 bits", {"-bpp", "8"}, "q256.ppm"},
        {"4 bits", {"-bpp", "4"}, "q16.ppm"},
        {"1 bit", {"-bpp", "1"}, "q2.ppm"},
        {"OS/2 24 bits", {"-os2", "-bpp", "24"}, "quelle.ppm"},
        {"OS/2 8 bits", {"-os2", "-bpp", "8"}, "q256.ppm"},
        {"OS/2 1 bit", {"-os2", "-bpp", "1"}, "q2.ppm"},
    };
    int i = 0;
    for (const Fall& f : faelle) {
        std::vector<std::string> argv{kPpmtobmp};
        argv.insert(argv.end(), f.optionen.begin(), f.optionen.end());
        argv.push_back((ordner / f.von).string());
        const fs::path datei = ordner / ("netpbm" + std::to_string(i++) + ".bmp");
        ASSERT_TRUE(Ausfuehren(argv, datei.string())) << f.name;
        Vergleichen(datei, f.name);
    }
}

TEST_F(BmpReader, TopDownRowsGiveTheSamePicture) {
    for (const char* ziel : {"bmp3:o24.bmp", "bmp3:o8.bmp", "bmp3:o1.bmp"}) {
        const std::string z = ziel;
        const fs::path datei = z == "bmp3:o24.bmp" ? Convert({"-type", "truecolor"}, ziel)
                               : z == "bmp3:o8.bmp"
                                   ? Convert({"-colors", "50", "-type", "palette", "-compress", "none"}, ziel)
                                   : Convert({"-colors", "2", "-type", "palette", "-compress", "none"}, ziel);
        SCOPED_TRACE(ziel);
        const Bytes unten = Lesen(datei);
        Ergebnis a, b;
        Oeffnen(a, unten);
        Oeffnen(b, Obenzuerst(unten));
        ASSERT_TRUE(a.ok && b.ok);
        EXPECT_EQ(a.bildpunkte.rgba, b.bildpunkte.rgba);
        EXPECT_EQ(Abweichung(b.bildpunkte, ImageMagick(datei, ordner), true), 0);
    }
}

TEST_F(BmpReader, RunLengthFlavourFollowsTheDepth) {
    // 4-bit rows with long runs and literal stretches, encoded as RLE4.
    const int w = 29, h = 7;
    std::vector<std::vector<UInt8>> zeilen;
    for (int y = 0; y < h; ++y) {
        std::vector<UInt8> z;
        for (int x = 0; x < w; ++x) z.push_back(UInt8(x < 10 ? y % 16 : (x * 3 + y) % 16));
        zeilen.push_back(z);
    }
    Bytes tabelle;
    for (int i = 0; i < 16; ++i) tabelle.insert(tabelle.end(), {UInt8(i * 16), UInt8(255 - i * 9), UInt8(i * 5), 0});
    Kopf k;
    k.breite = w;
    k.hoehe = h;
    k.bpp = 4;
    k.kompression = 2;
    const Bytes rle4 = Bmpdatei(k, tabelle, Rle4(zeilen));
    Schreiben(ordner / "rle4.bmp", rle4);
    Vergleichen(ordner / "rle4.bmp", "RLE4");
    Ergebnis e;
    Oeffnen(e, rle4);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Formatname, "BMP (RLE4)");

    // The same codes marked with compression 1 (RLE8) are still RLE4 at 4 bits.
    Bytes markiert = rle4;
    Setze32(markiert, 30, 1);
    Ergebnis m;
    Oeffnen(m, markiert);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.bildpunkte.rgba, e.bildpunkte.rgba);

    // An RLE8 file of ImageMagick marked with compression 2 is still RLE8.
    const fs::path datei = Convert({"-colors", "60", "-type", "palette", "-compress", "RLE"}, "bmp3:r8.bmp");
    Bytes rle8 = Lesen(datei);
    ASSERT_EQ(Le32(rle8, 30), 1u);
    Setze32(rle8, 30, 2);
    Ergebnis r;
    Oeffnen(r, rle8);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Formatname, "BMP (RLE8)");
    EXPECT_EQ(Abweichung(r.bildpunkte, ImageMagick(datei, ordner), true), 0);
}

TEST_F(BmpReader, SixteenBitLayouts) {
    // The pixel 0x0420 tells the layouts apart: 5-5-5 gives red 1 and green
    // 1; 5-6-5 read with five bits of green gives red 0 and green 16; the
    // masks of the file give green 33 of 6 bits. The second pixel, 0x001F,
    // is pure blue in every layout.
    const Bytes daten = {0x20, 0x04, 0x1F, 0x00};
    const Bytes masken565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    const Bytes masken555 = {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0};
    struct Fall {
        const char* name;
        UInt32 kompression;
        Bytes masken;
        SInt32 einstellung;
        UInt8 rot, gruen;
    };
    const Fall faelle[] = {
        {"no compression: 5-5-5", 0, {}, 0, 8, 8},
        {"bit fields without masks: 5-6-5", 3, {}, 0, 0, 132},
        {"bit fields with 5-6-5 masks", 3, masken565, 0, 0, 134},
        {"bit fields with 5-5-5 masks", 3, masken555, 0, 8, 8},
        {"setting 1 forces 5-5-5", 3, masken565, 1, 8, 8},
        {"setting 2 forces 5-6-5", 0, {}, 2, 0, 132},
    };
    Kopf k;
    k.breite = 2;
    k.hoehe = 1;
    k.bpp = 16;
    for (const Fall& f : faelle) {
        G_origingParameterPtr->Openbmp1516bit = f.einstellung;
        k.kompression = f.kompression;
        Ergebnis e;
        Oeffnen(e, Bmpdatei(k, f.masken, daten));
        ASSERT_TRUE(e.ok) << f.name;
        EXPECT_EQ(e.bild->Bildtiefe, 32) << f.name;
        EXPECT_EQ(e.bild->Alphagworld, nullptr) << f.name;
        const Bytes& p = e.bildpunkte.rgba;
        EXPECT_EQ(p[0], f.rot) << f.name;
        EXPECT_EQ(p[1], f.gruen) << f.name;
        EXPECT_EQ(p[2], 0) << f.name;
        EXPECT_EQ((Bytes{p[4], p[5], p[6]}), (Bytes{0, 0, 255})) << f.name;
    }
}

// The largest difference of two pictures where each component counts with
// the bits its mask gives it: ImageMagick widens a field narrower than 8
// bits by shifting it up (4 bits of 15 give 240, a set 1-bit alpha 128)
// where the reader repeats its bits so that all ones give 255; the bits the
// file holds must agree exactly. Without masks, or for fields of 8 bits and
// more, the whole 8-bit values count.
int Feldabweichung(const Bild& a, const Bild& b, const std::vector<UInt32>& masken) {
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.rgba.size() != b.rgba.size()) return 1000;
    int schieben[4] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < 4 && k < masken.size(); ++k) {
        const int bits = std::popcount(masken[k]);
        if (bits > 0 && bits < 8) schieben[k] = 8 - bits;
    }
    int groesste = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const int s = schieben[i % 4];
        groesste = std::max(groesste, std::abs((a.rgba[i] >> s) - (b.rgba[i] >> s)));
    }
    return groesste;
}

// Every header size of the format family, every bit-field layout of 16 and
// 32 bits and OS/2 colour tables of 3-byte entries, built byte by byte and
// judged against ImageMagick's decoding (exactly, as lossless data, with
// fields narrower than 8 bits compared at their own width).
TEST_F(BmpReader, EveryHeaderSizeAndBitFieldLayoutDecodesLikeImageMagick) {
    if (!Vorhanden(kConvert)) GTEST_SKIP() << kConvert << " is not installed";
    constexpr int w = 7, h = 3;
    struct Fall {
        const char* name;
        UInt32 kopf;
        UInt16 bpp;
        UInt32 kompression;
        std::vector<UInt32> masken;  // in the header (52 and more) or behind a 40-byte one
        int eintraege = 0;           // colour table entries
        int eintragbytes = 4;
        int toleranz = 0;
    };
    const UInt32 r5 = 0x7C00, g5 = 0x03E0, b5 = 0x001F;
    const std::vector<Fall> faelle = {
        {"24 bits, header 12", 12, 24, 0, {}},
        {"24 bits, header 16", 16, 24, 0, {}},
        {"24 bits, header 40", 40, 24, 0, {}},
        {"24 bits, header 52", 52, 24, 0, {}},
        {"24 bits, header 56", 56, 24, 0, {}},
        {"24 bits, header 64", 64, 24, 0, {}},
        {"24 bits, header 108", 108, 24, 0, {}},
        {"24 bits, header 124", 124, 24, 0, {}},
        {"8 bits, header 12, 16 entries of 3 bytes", 12, 8, 0, {}, 16, 3},
        {"8 bits, header 64, entries of 3 bytes", 64, 8, 0, {}, 16, 3},
        {"4 bits, header 16", 16, 4, 0, {}, 16, 4},
        {"8 bits, header 108", 108, 8, 0, {}, 16, 4},
        {"16 bits 5-5-5 masks behind header 40", 40, 16, 3, {r5, g5, b5}},
        {"16 bits 5-6-5 masks behind header 40", 40, 16, 3, {0xF800, 0x07E0, 0x001F}},
        {"16 bits 5-6-5 in header 52", 52, 16, 3, {0xF800, 0x07E0, 0x001F}},
        {"16 bits 4-4-4-4 alpha masks, compression 6", 40, 16, 6, {0x0F00, 0x00F0, 0x000F, 0xF000}},
        {"16 bits 5-6-5 in header 56", 56, 16, 3, {0xF800, 0x07E0, 0x001F, 0}},
        {"16 bits 5-6-5 in header 124", 124, 16, 3, {0xF800, 0x07E0, 0x001F, 0}},
        {"16 bits 5-5-5 in header 108", 108, 16, 3, {r5, g5, b5, 0}},
        {"16 bits 4-4-4-4 in header 56", 56, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}},
        {"16 bits 4-4-4-4 in header 108", 108, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}},
        {"16 bits 1-5-5-5 in header 124", 124, 16, 3, {r5, g5, b5, 0x8000}},
        {"16 bits 5-5-5-1 in header 124", 124, 16, 3, {0xF800, 0x07C0, 0x003E, 0x0001}},
        {"16 bits 4-bit fields with gaps", 124, 16, 3, {0x7800, 0x01E0, 0x000F, 0}},
        {"16 bits 6-5-5", 124, 16, 3, {0xFC00, 0x03E0, 0x001F, 0}},
        {"16 bits 3-3-2 in the low byte", 124, 16, 3, {0x00E0, 0x001C, 0x0003, 0}},
        {"32 bits 8-8-8 masks behind header 40", 40, 32, 3, {0xFF0000, 0xFF00, 0xFF}},
        {"32 bits 8-8-8-8 alpha masks, compression 6", 40, 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {"32 bits 8-8-8-8 in header 108", 108, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        // ImageMagick rounds 10-bit values to 8 bits where we take their top
        // 8 bits; it leaves the low bits of fields narrower than 8 bits zero
        // where we repeat the field's bits (so that all ones is 255).
        {"32 bits 10-10-10 in header 56", 56, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}, 0, 4, 1},
        {"32 bits red high, blue low shifted", 124, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00, 0}},
        {"32 bits 6-bit fields with gaps", 124, 32, 3, {0x3F000000, 0x003F0000, 0x00003F00, 0}, 0, 4, 4},
        // A colour without a mask reads as 0; masks all zero give black.
        {"32 bits, no red mask behind header 40", 40, 32, 3, {0, 0xFF00, 0xFF}},
        {"32 bits, no blue mask in header 124", 124, 32, 3, {0xFF0000, 0xFF00, 0, 0}},
        {"32 bits, no green mask, alpha in header 124", 124, 32, 3, {0xFF0000, 0, 0xFF, 0xFF000000}},
        {"32 bits, masks all zero in header 124", 124, 32, 3, {0, 0, 0, 0}},
        {"32 bits, masks all zero behind header 40", 40, 32, 3, {0, 0, 0}},
    };
    auto machen = [&](const Fall& f) {
        Bytes kopf(f.kopf, 0);
        Setze32(kopf, 0, f.kopf);
        if (f.kopf == 12) {
            Setze16(kopf, 4, w);
            Setze16(kopf, 6, h);
            Setze16(kopf, 8, 1);
            Setze16(kopf, 10, f.bpp);
        } else {
            Setze32(kopf, 4, w);
            Setze32(kopf, 8, h);
            Setze16(kopf, 12, 1);
            Setze16(kopf, 14, f.bpp);
            if (f.kopf >= 40) {
                Setze32(kopf, 16, f.kompression);
                Setze32(kopf, 32, UInt32(f.eintraege));
            }
        }
        Bytes zusatz;
        if (f.kopf >= 52 && f.kopf != 64) {
            for (std::size_t k = 0; k < f.masken.size() && 40 + 4 * k + 4 <= f.kopf; ++k)
                Setze32(kopf, 40 + 4 * k, f.masken[k]);
        } else {
            for (UInt32 m : f.masken) {
                zusatz.resize(zusatz.size() + 4);
                Setze32(zusatz, zusatz.size() - 4, m);
            }
        }
        for (int i = 0; i < f.eintraege; ++i) {
            zusatz.insert(zusatz.end(), {UInt8(i * 16), UInt8(255 - i * 9), UInt8(i * 5 + 3)});
            if (f.eintragbytes == 4) zusatz.push_back(0);
        }
        Bytes daten;
        const int zeile = ((w * f.bpp + 31) / 32) * 4;
        for (int y = 0; y < h; ++y) {
            Bytes z(std::size_t(zeile), 0);
            for (int x = 0; x < w; ++x) {
                const UInt32 v = UInt32(x * 2654435761u + y * 40503u + 12345u);
                if (f.bpp == 24) {
                    for (int k = 0; k < 3; ++k) z[std::size_t(3 * x + k)] = UInt8(v >> (8 * k));
                } else if (f.bpp == 8) {
                    z[std::size_t(x)] = UInt8((x + 3 * y) % 16);
                } else if (f.bpp == 4) {
                    z[std::size_t(x / 2)] |= UInt8(((x + 3 * y) % 16) << (x % 2 ? 0 : 4));
                } else {
                    for (int k = 0; k < f.bpp / 8; ++k) z[std::size_t(f.bpp / 8 * x + k)] = UInt8(v >> (8 * k));
                }
            }
            daten.insert(daten.end(), z.begin(), z.end());
        }
        Bytes datei = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        datei.insert(datei.end(), kopf.begin(), kopf.end());
        datei.insert(datei.end(), zusatz.begin(), zusatz.end());
        Setze32(datei, 10, UInt32(datei.size()));
        datei.insert(datei.end(), daten.begin(), daten.end());
        Setze32(datei, 2, UInt32(datei.size()));
        return datei;
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes datei = machen(f);
        // ImageMagick does not read the 16-byte OS/2 header nor short OS/2
        // colour tables: the same fields and colours in a 40-byte header
        // are the judge.
        Fall nachbar = f;
        if (f.kopf == 16 || f.eintragbytes == 3) {
            nachbar.kopf = 40;
            nachbar.eintragbytes = 4;
        }
        if (f.kompression == 6) {  // nor the alpha masks behind a 40-byte header
            nachbar.kopf = 108;
            nachbar.kompression = 3;
        }
        if (f.kopf == 52 && f.kompression == 3) {  // it reads bit fields there as all transparent
            nachbar.kopf = 124;
            nachbar.masken.resize(4, 0);
        }
        const fs::path pfad = ordner / "hand.bmp";
        Schreiben(pfad, machen(nachbar));
        const Bild im = ImageMagick(pfad, ordner);
        ASSERT_EQ(im.breite, w) << "ImageMagick reads the file";
        Ergebnis e;
        Oeffnen(e, datei);
        ASSERT_TRUE(e.ok);
        EXPECT_LE(Feldabweichung(e.bildpunkte, im, f.masken), f.toleranz);
    }
}

TEST_F(BmpReader, PalettesAndHeaderFields) {
    // 1 bit: a table black, white is turned round and the bits inverted, so
    // that the picture stays the same as with white, black.
    Kopf k;
    k.breite = 8;
    k.hoehe = 1;
    k.bpp = 1;
    const Bytes bits = {0xA5, 0, 0, 0};
    const Bytes invertiert = {0x5A, 0, 0, 0};
    Ergebnis sw, ws;
    Oeffnen(sw, Bmpdatei(k, Farbtabelle({{0, 0, 0}, {255, 255, 255}}), bits));
    Oeffnen(ws, Bmpdatei(k, Farbtabelle({{255, 255, 255}, {0, 0, 0}}), invertiert));
    ASSERT_TRUE(sw.ok && ws.ok);
    EXPECT_EQ(sw.bildpunkte.rgba, ws.bildpunkte.rgba);
    EXPECT_EQ(sw.bild->Bildpalette[0].red, 0xFFFF);  // white first

    // Colours used of 0 or more than the depth allows: the whole table.
    k.bpp = 2;
    k.breite = 4;
    const Bytes vier = {0x1B, 0, 0, 0};  // indexes 0, 1, 2, 3
    const Bytes tabelle = Farbtabelle({{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}});
    for (UInt32 farben : {0u, 5u, 4u}) {
        k.farben = farben;
        Ergebnis e;
        Oeffnen(e, Bmpdatei(k, tabelle, vier));
        ASSERT_TRUE(e.ok) << farben;
        EXPECT_EQ(e.bildpunkte.rgba[12], 100) << farben;
        EXPECT_EQ(e.bild->Bildpalette[3].blue, 120 * 257) << farben;
    }
    // Two colours used: the other entries stay black.
    k.farben = 2;
    Ergebnis zwei;
    Oeffnen(zwei, Bmpdatei(k, tabelle, vier));
    ASSERT_TRUE(zwei.ok);
    EXPECT_EQ(zwei.bildpunkte.rgba[12], 0);

    // Resolution: 2835 pixels per metre give 72.009 dpi; 100 or less keeps
    // the record's value.
    k = Kopf{};
    k.xppm = 2835;
    k.yppm = 100;
    Ergebnis r;
    Initbildptr(r.bild);
    r.bild->Aufloesungy = 72.0;
    pvtest::Dateiblock block(Bmpdatei(k, {}, Bytes(3 * 16, 0x40)));
    ASSERT_TRUE(Bmpauspacken(r.bild, block.block, block.laenge, Str255("x.bmp"), true, 1, nullptr));
    EXPECT_NEAR(r.bild->Aufloesungx, 72.009, 0.0005);
    EXPECT_EQ(r.bild->Aufloesungy, 72.0);
    EXPECT_EQ(r.bild->Formatcode, FourCC("BMP "));
    EXPECT_EQ(r.bild->Formatname, "BMP");

    // Names and codes by extension.
    Ergebnis bum, pix;
    Oeffnen(bum, Bmpdatei(Kopf{}, {}, Bytes(48, 1)), "bild.bum");
    Oeffnen(pix, Bmpdatei(Kopf{}, {}, Bytes(48, 1)), "bild.pix");
    ASSERT_TRUE(bum.ok && pix.ok);
    EXPECT_EQ(bum.bild->Formatcode, FourCC(".bMp"));
    EXPECT_EQ(bum.bild->Formatname, "BMP (BUM)");
    EXPECT_EQ(pix.bild->Formatcode, FourCC("BMP "));
    EXPECT_EQ(pix.bild->Formatname, "PIX (BMP)");
}

TEST_F(BmpReader, AlphaChannelOnlyWhenUsed) {
    Kopf k;
    k.breite = 2;
    k.hoehe = 1;
    k.bpp = 32;
    Ergebnis ohne, mit;
    Oeffnen(ohne, Bmpdatei(k, {}, {1, 2, 3, 0, 4, 5, 6, 0}));
    Oeffnen(mit, Bmpdatei(k, {}, {1, 2, 3, 255, 4, 5, 6, 128}));
    ASSERT_TRUE(ohne.ok && mit.ok);
    EXPECT_EQ(ohne.bild->Alphagworld, nullptr);
    ASSERT_NE(mit.bild->Alphagworld, nullptr);
    EXPECT_EQ(mit.bildpunkte.rgba, (Bytes{3, 2, 1, 255, 6, 5, 4, 128}));
}

TEST_F(BmpReader, OS2ArraysAndCoreHeaders) {
    // The first bitmap of an OS/2 bitmap array.
    Kopf k;
    k.kopfgroesse = 12;
    k.breite = 3;
    k.hoehe = 2;
    const Bytes daten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    Bytes einzeln = Bmpdatei(k, {}, daten);
    Ergebnis e;
    Oeffnen(e, einzeln);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Bildbreite, 3);
    EXPECT_EQ(e.bildpunkte.rgba[0], 12);  // top row = second row of the data, red of the first pixel
    Bytes feld(14, 0);
    feld[0] = 'B';
    feld[1] = 'A';
    feld.insert(feld.end(), einzeln.begin(), einzeln.end());
    Setze32(feld, 14 + 10, Le32(einzeln, 10) + 14);  // the data offset counts from the array's start
    Ergebnis a;
    Oeffnen(a, feld);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.bildpunkte.rgba, e.bildpunkte.rgba);
}

TEST_F(BmpReader, LargeFilesGiveTheirRowsBackAsTheyAreRead) {
    // 1,500 x 1,100 pixels of 24 bits: about 4.7 MiB of rows, more than one
    // step of giving consumed input back.
    Kopf k;
    k.breite = 1500;
    k.hoehe = 1100;
    const std::size_t zeile = 4500;
    Bytes daten(zeile * std::size_t(k.hoehe));
    for (SInt32 y = 0; y < k.hoehe; ++y)
        for (SInt32 x = 0; x < k.breite; ++x) {
            UInt8* p = &daten[std::size_t(y) * zeile + 3 * std::size_t(x)];
            p[0] = UInt8(x), p[1] = UInt8(y), p[2] = UInt8(x + y + 1);
        }
    const Bytes datei = Bmpdatei(k, {}, daten);
    for (bool ganz : {true, false}) {
        SCOPED_TRACE(ganz ? "whole file" : "last row cut");
        const std::size_t laenge = ganz ? datei.size() : datei.size() - 10;
        pvtest::Dateiblock block(Bytes(datei.begin(), datei.begin() + std::ptrdiff_t(laenge)));
        ASSERT_NE(block.block, nullptr);
        Ergebnis e;
        Initbildptr(e.bild);
        ASSERT_TRUE(Bmpauspacken(e.bild, block.block, block.laenge, Str255("gross.bmp"), true, 1, nullptr));
        Auslesen(e);
        bool gleich = true;
        for (SInt32 y = 0; y < k.hoehe - 1 && gleich; ++y)
            for (SInt32 x = 0; x < k.breite && gleich; ++x) {
                const UInt8* p = &e.bildpunkte.rgba[4 * (std::size_t(k.hoehe - 1 - y) * std::size_t(k.breite) + x)];
                gleich = p[0] == UInt8(x + y + 1) && p[1] == UInt8(y) && p[2] == UInt8(x);
            }
        EXPECT_TRUE(gleich);
        // A complete file's consumed rows read as zero afterwards; the header
        // is untouched. A cut file is read without giving anything back.
        EXPECT_EQ(block.block[0], 'B');
        const std::size_t mitte = 54 + 2 * (std::size_t(1) << 20);
        EXPECT_EQ(std::memcmp(block.block + mitte, datei.data() + mitte, 64) == 0, !ganz);
        EXPECT_EQ(block.block[mitte + 10], ganz ? 0 : char(datei[mitte + 10]));
    }
}

TEST_F(BmpReader, JpegVariantHandsItsStreamToTheJpegReader) {
    ASSERT_TRUE(Ausfuehren({kConvert, "-size", "8x8", "xc:green", (ordner / "klein.jpg").string()}));
    const Bytes jpeg = Lesen(ordner / "klein.jpg");
    Bytes datei(14 + 68, 0);
    datei[0] = 'B';
    datei[1] = 'M';
    Setze32(datei, 10, 14 + 68);
    Setze32(datei, 14, 68);
    Setze32(datei, 18, 8);
    Setze32(datei, 22, 8);
    Setze16(datei, 26, 1);
    Setze16(datei, 28, 24);
    std::memcpy(&datei[30], "JPEG", 4);
    datei.insert(datei.end(), jpeg.begin(), jpeg.end());

    Ergebnis e;
    Oeffnen(e, datei);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Formatcode, FourCC("PORS"));
    EXPECT_EQ(e.bild->Formatname, "BMP (JPEG)");
    EXPECT_EQ(e.bild->Bildbreite, 8);

    // Without the mark the file is not read.
    std::memcpy(&datei[30], "JPEX", 4);
    Ergebnis ohne;
    Oeffnen(ohne, datei);
    EXPECT_FALSE(ohne.ok);
}

// ---- Damaged and foreign files

TEST_F(BmpReader, DamagedFilesFailOrComeOutPartly) {
    Kopf k;
    k.breite = 5;
    k.hoehe = 4;
    const Bytes voll = Bmpdatei(k, {}, Bytes(16 * 4, 0x80));

    struct Fall {
        const char* name;
        Bytes datei;
        bool ok;
        bool meldung;  // message 107 (rows missing) or an error alert
    };
    auto mit = [&](auto aendern) {
        Bytes b = voll;
        aendern(b);
        return b;
    };
    std::vector<Fall> faelle = {
        {"empty", {}, false, false},
        {"two bytes", {'B', 'M'}, false, false},
        {"not a BMP", Bytes(100, 'x'), false, false},
        {"header size 108", mit([](Bytes& b) { Setze32(b, 14, 108); }), false, false},
        {"header size past the end", Bytes(voll.begin(), voll.begin() + 40), false, false},
        {"bits per pixel 7", mit([](Bytes& b) { Setze16(b, 28, 7); }), false, false},
        {"bits per pixel 0", mit([](Bytes& b) { Setze16(b, 28, 0); }), false, false},
        {"24 bits run-length", mit([](Bytes& b) { Setze32(b, 30, 1); }), false, false},
        {"8 bits with bit fields", mit([](Bytes& b) { Setze16(b, 28, 8), Setze32(b, 30, 3); }), false, false},
        {"unknown compression", mit([](Bytes& b) { Setze32(b, 30, 4); }), false, false},
        {"JPEG variant without its mark", mit([](Bytes& b) { Setze32(b, 14, 68); }), false, false},
        {"zero width", mit([](Bytes& b) { Setze32(b, 18, 0); }), false, true},
        {"negative width", mit([](Bytes& b) { Setze32(b, 18, UInt32(-5)); }), false, true},
        {"huge width and height", mit([](Bytes& b) { Setze32(b, 18, 60000), Setze32(b, 22, 60000); }), false, true},
        {"width past the largest side", mit([](Bytes& b) { Setze32(b, 18, 100000), Setze32(b, 22, 1); }), false, true},
        {"lowest height", mit([](Bytes& b) { Setze32(b, 22, 0x80000000u); }), false, true},
        {"rows cut short", Bytes(voll.begin(), voll.end() - 20), true, true},
        // No pixel row lies in the file: nothing to show, the file is refused.
        {"data offset past the end", mit([](Bytes& b) { Setze32(b, 10, 0xFFFFFFF0u); }), false, true},
        {"data offset inside the header", mit([](Bytes& b) { Setze32(b, 10, 3); }), true, false},
    };
    for (const Fall& f : faelle) {
        G_messagestr.clear();
        Ergebnis e;
        Oeffnen(e, f.datei);
        EXPECT_EQ(e.ok, f.ok) << f.name;
        EXPECT_EQ(!G_messagestr.empty(), f.meldung) << f.name << ": " << G_messagestr.str();
        if (!f.ok) {
            EXPECT_EQ(e.bild->Bildgworld, nullptr) << f.name;
        }
    }

    // Cut rows come out black, and only those.
    G_messagestr.clear();
    Ergebnis kurz;
    Oeffnen(kurz, Bytes(voll.begin(), voll.end() - 16));  // the top row is missing
    ASSERT_TRUE(kurz.ok);
    EXPECT_NE(G_messagestr.str().find("test.bmp"), std::string::npos) << G_messagestr.str();
    for (int x = 0; x < 5; ++x) EXPECT_EQ(kurz.bildpunkte.rgba[4 * x], 0) << x;
    EXPECT_EQ(kurz.bildpunkte.rgba[4 * 5], 0x80);  // the next row is there
}

// DXT-compressed bitmaps (the compression field "DXT1" or "DXT3" in either
// byte order) decode their 4 x 4 blocks whatever the depth field says; the
// first block row is the bottom one unless the height is negative. Blocks
// cut short leave the picture unread and the file said to be damaged.
TEST_F(BmpReader, DxtCompressedBitmapsDecode) {
    // Two DXT1 blocks side by side: all pixels of colour 0 (pure red), all
    // of colour 1 (pure blue).
    const Bytes bloecke = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
    Kopf k;
    k.breite = 8;
    k.hoehe = 4;
    k.bpp = 16;
    for (const char* kennung : {"DXT1", "1TXD"}) {
        SCOPED_TRACE(kennung);
        Bytes datei = Bmpdatei(k, {}, bloecke);
        std::memcpy(&datei[30], kennung, 4);
        G_messagestr.clear();
        Ergebnis e;
        Oeffnen(e, datei);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.bild->Bildtiefe, 32);
        EXPECT_TRUE(G_messagestr.empty()) << G_messagestr.str();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::size_t i = 4 * (std::size_t(y) * 8 + std::size_t(x));
                const std::array<UInt8, 4> px{e.bildpunkte.rgba[i], e.bildpunkte.rgba[i + 1], e.bildpunkte.rgba[i + 2],
                                              e.bildpunkte.rgba[i + 3]};
                EXPECT_EQ(px, (x < 4 ? std::array<UInt8, 4>{255, 0, 0, 255} : std::array<UInt8, 4>{0, 0, 255, 255}))
                    << x << "," << y;
            }
    }
    // An 8 x 8 DXT3 surface: the bottom block row first, so the top rows
    // come from the second row of blocks.
    Bytes dxt3;
    for (int blockzeile = 0; blockzeile < 2; ++blockzeile)
        for (int spalte = 0; spalte < 2; ++spalte) {
            for (int a = 0; a < 8; ++a) dxt3.push_back(0xFF);  // opaque
            const UInt8 farbe0[2] = {UInt8(blockzeile ? 0xE0 : 0x00), UInt8(blockzeile ? 0x07 : 0xF8)};  // green, red
            dxt3.insert(dxt3.end(), {farbe0[0], farbe0[1], 0, 0, 0, 0, 0, 0});
        }
    k.hoehe = 8;
    Bytes datei = Bmpdatei(k, {}, dxt3);
    std::memcpy(&datei[30], "DXT3", 4);
    Ergebnis e3;
    Oeffnen(e3, datei);
    ASSERT_TRUE(e3.ok);
    EXPECT_EQ(e3.bildpunkte.rgba[1], 255) << "the top rows hold the second block row (green)";
    EXPECT_EQ(e3.bildpunkte.rgba[4 * 8 * 7], 255) << "the bottom rows the first (red)";
    // Blocks cut short: opened, and said to be damaged.
    k.hoehe = 4;
    Bytes kurz = Bmpdatei(k, {}, Bytes(bloecke.begin(), bloecke.begin() + 10));
    std::memcpy(&kurz[30], "DXT1", 4);
    G_messagestr.clear();
    Ergebnis ek;
    Oeffnen(ek, kurz);
    ASSERT_TRUE(ek.ok);
    EXPECT_FALSE(G_messagestr.empty());
}

// Damaged pixel data or sizes the data cannot hold: each file is refused, or
// read as far as it goes with the user told it is damaged (the message the
// command line turns into an error). Files of the same kinds that are whole
// read like ImageMagick's decoding, without a message.
TEST_F(BmpReader, DamagedPixelDataIsRefusedOrReported) {
    auto muster = [](std::size_t n) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = UInt8(i * 37 + 11);
        return b;
    };
    auto mit = [](Bytes b, auto aendern) {
        aendern(b);
        return b;
    };
    // 4 x 3 pixels at 24, 16 and 32 bits; 8 bits run-length encoded.
    Kopf k24;
    const Bytes voll24 = Bmpdatei(k24, {}, muster(12 * 3));
    // A bit-field file of 4 x 3 pixels at `bpp` bits with the three masks.
    auto maskiert = [&](int bpp, UInt32 r, UInt32 g, UInt32 b) {
        Kopf k = k24;
        k.bpp = bpp;
        k.kompression = 3;
        Bytes m(12, 0);
        Setze32(m, 0, r), Setze32(m, 4, g), Setze32(m, 8, b);
        return Bmpdatei(k, m, muster(std::size_t(bpp / 2) * 3));
    };
    auto sechzehn = [&](UInt32 r, UInt32 g, UInt32 b) { return maskiert(16, r, g, b); };
    auto zweiunddreissig = [&](UInt32 r, UInt32 g, UInt32 b) { return maskiert(32, r, g, b); };
    Kopf k8 = k24;
    k8.bpp = 8;
    k8.kompression = 1;
    k8.farben = 4;
    const Bytes tabelle = Farbtabelle({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
    auto rle8 = [&](const Bytes& codes) { return Bmpdatei(k8, tabelle, codes); };
    const Bytes codes = {4, 1, 0, 0, 1, 2, 0, 3, 1, 2, 3, 0, 0, 0, 2, 3, 1, 1, 0, 0, 0, 1};
    // A 1-bit 8 x 8 picture in 67 bytes: headers, two colours, five data bytes.
    Kopf k1;
    k1.breite = 8;
    k1.hoehe = 8;
    k1.bpp = 1;
    const Bytes eins = Bmpdatei(k1, Farbtabelle({{0, 0, 0}, {255, 255, 255}}), Bytes(5, 0xA5));
    ASSERT_EQ(eins.size(), 67u);

    enum Erwartet { kAbgelehnt, kGemeldet };
    struct Fall {
        const char* name;
        Bytes datei;
        Erwartet erwartet;
    };
    const Fall faelle[] = {
        // Pixel data missing or cut short.
        {"67 bytes, data offset at the end", mit(eins, [](Bytes& b) { Setze32(b, 10, 67); }), kAbgelehnt},
        {"67 bytes, one row of eight", eins, kGemeldet},
        {"24 bits, rows cut short", Bytes(voll24.begin(), voll24.end() - 7), kGemeldet},
        {"file size beyond the end", mit(voll24, [](Bytes& b) { Setze32(b, 2, 0x7FFF005A); }), kGemeldet},
        // Sizes the data cannot hold.
        {"24 bits, width 30000 in 36 bytes", mit(voll24, [](Bytes& b) { Setze32(b, 18, 30000); }), kAbgelehnt},
        {"run-length, width 32767 in 22 bytes of codes",
         mit(rle8(codes), [](Bytes& b) { Setze32(b, 18, 32767), Setze32(b, 22, 16); }), kAbgelehnt},
        {"colour count beyond the file", mit(voll24, [](Bytes& b) { Setze32(b, 46, 0x10000000); }), kGemeldet},
        // Run-length codes that end early or leave the picture.
        {"run-length codes cut off", rle8(Bytes(codes.begin(), codes.end() - 8)), kGemeldet},
        {"run-length end code before the top row", rle8({4, 1, 0, 0, 0, 1}), kGemeldet},
        {"run-length end code on an empty top row", rle8({4, 1, 0, 0, 4, 2, 0, 0, 0, 1}), kGemeldet},
        {"run-length run past the row", rle8({200, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 0, 1}), kGemeldet},
        {"run-length literal past the row",
         rle8({0, 6, 1, 2, 3, 1, 2, 3, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 0, 1}), kGemeldet},
        {"run-length delta above the picture", rle8({4, 1, 0, 2, 0, 9, 0, 1}), kGemeldet},
        // Bit-field masks no writer makes.
        {"16 bits, overlapping masks", sechzehn(0xF800, 0x0FE0, 0x001F), kGemeldet},
        {"16 bits, red mask of one bit inside green", sechzehn(0x0080, 0x07E0, 0x001F), kGemeldet},
        {"16 bits, mask beyond the pixel", sechzehn(0xFF00F800, 0x07E0, 0x001F), kGemeldet},
        {"16 bits, gap in a mask", sechzehn(0xD800, 0x07E0, 0x001F), kGemeldet},
        {"16 bits, no red mask", sechzehn(0, 0x07E0, 0x001F), kGemeldet},
        {"32 bits, overlapping masks", zweiunddreissig(0xFF0000, 0xFF00, 0x1FF), kGemeldet},
        {"32 bits, gap in a mask", zweiunddreissig(0xFD0000, 0xFF00, 0xFF), kGemeldet},
        // A colour count of 0 at 8 bits means 256 entries: with a table of
        // four written before the data, the full table runs past the end.
        {"8 bits, colour count 0, table past the end", mit(rle8(codes), [](Bytes& b) { Setze32(b, 46, 0); }),
         kGemeldet},
        {"8 bits, colour count 0, table past the end, uncompressed",
         [&] {
             Kopf k = k8;
             k.kompression = 0;
             k.farben = 0;
             k.breite = 200;
             return Bmpdatei(k, tabelle, muster(200 * 3));
         }(),
         kAbgelehnt},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        G_messagestr.clear();
        Ergebnis e;
        Oeffnen(e, f.datei);
        if (f.erwartet == kAbgelehnt) {
            EXPECT_FALSE(e.ok);
            EXPECT_EQ(e.bild->Bildgworld, nullptr);
        } else {
            EXPECT_TRUE(e.ok);
        }
        EXPECT_NE(G_messagestr.str().find("test.bmp"), std::string::npos) << G_messagestr.str();
    }

    // The same kinds whole: like ImageMagick, and no message.
    std::vector<std::vector<UInt8>> zeilen4 = {{1, 2, 3, 3, 3, 3, 3}, {0, 1, 0, 1, 0, 1, 2}, {5, 5, 5, 5, 5, 5, 5}};
    Kopf k4 = k24;
    k4.breite = 7;
    k4.bpp = 4;
    k4.kompression = 2;
    Bytes tabelle16;
    for (int i = 0; i < 16; ++i) tabelle16.insert(tabelle16.end(), {UInt8(i * 16), UInt8(255 - i * 9), UInt8(i * 5), 0});
    const struct {
        const char* name;
        Bytes datei;
    } ganz[] = {
        {"run-length 8 bits", rle8(codes)},
        {"run-length 8 bits with a delta", rle8({4, 1, 0, 0, 0, 2, 1, 1, 2, 3, 0, 0, 0, 1})},
        {"run-length 4 bits, odd width", Bmpdatei(k4, tabelle16, Rle4(zeilen4))},
        {"24 bits top-down", Obenzuerst(voll24)},
        {"16 bits, 5-6-5 masks", sechzehn(0xF800, 0x07E0, 0x001F)},
        {"16 bits, 5-5-5 masks", sechzehn(0x7C00, 0x03E0, 0x001F)},
        {"32 bits, 8-8-8 masks", zweiunddreissig(0xFF0000, 0xFF00, 0xFF)},
        // No bits for blue: the other masks fill the pixel.
        {"16 bits, 8-8-0 masks", sechzehn(0xFF00, 0x00FF, 0)},
        {"16 bits, 0-8-8 masks", sechzehn(0, 0xFF00, 0x00FF)},
    };
    for (const auto& g : ganz) {
        G_messagestr.clear();
        const fs::path datei = ordner / "ganz.bmp";
        Schreiben(datei, g.datei);
        Vergleichen(datei, g.name);
    }
}

TEST_F(BmpReader, RunLengthCodesNeverLeaveTheirRow) {
    Kopf k;
    k.breite = 4;
    k.hoehe = 3;
    k.bpp = 8;
    k.kompression = 1;
    const Bytes tabelle = Farbtabelle({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
    struct Fall {
        const char* name;
        Bytes codes;
        Bytes erwartet;  // indexes of the 12 pixels, top row first
    };
    const Fall faelle[] = {
        {"run past the row end", {200, 1, 0, 0, 2, 2, 0, 1}, {0, 0, 0, 0, 2, 2, 0, 0, 1, 1, 1, 1}},
        {"literal past the row end", {0, 6, 1, 2, 3, 1, 2, 3, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1}},
        {"delta beyond the picture", {0, 2, 200, 200, 5, 3, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"delta within", {0, 2, 1, 1, 2, 3, 0, 1}, {0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0}},
        {"more rows than the picture",
         {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 4, 1, 0, 0, 4, 2},
         {3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}},
        {"data ends inside a literal", {0, 5, 1, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0}},
        {"data ends inside a delta", {1, 3, 0, 2, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
        {"no end code", {2, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
    };
    for (const Fall& f : faelle) {
        Ergebnis e;
        Oeffnen(e, Bmpdatei(k, tabelle, f.codes));
        ASSERT_TRUE(e.ok) << f.name;
        Bytes indexes;
        for (std::size_t i = 0; i < 12; ++i) {
            const UInt8* p = &e.bildpunkte.rgba[4 * i];
            indexes.push_back(p[0] ? 1 : p[1] ? 2 : p[2] ? 3 : 0);
        }
        EXPECT_EQ(indexes, f.erwartet) << f.name;
    }

    // The shared decoder stops at the data's end even in a long, unpadded
    // block of end-of-line codes, and leaves the position there.
    Bytes codes(64, 0);
    Bytes pixel(4 * 100, 0xEE);
    SInt32 pos = 0;
    Dekomprimieren8(nullptr, reinterpret_cast<const char*>(codes.data()), pos, reinterpret_cast<Ptr>(pixel.data()),
                    SInt32(codes.size()), SInt32(pixel.size()), 4, 100, true, 1, nullptr);
    EXPECT_EQ(pos, 64);
    for (UInt8 v : pixel) ASSERT_EQ(v, 0);
}

TEST_F(BmpReader, SharedRowDecodersStopAtTheEnd) {
    // Two rows of 3 pixels, bottom row first; the data ends after 4 pixels.
    const Bytes daten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12};
    Bytes pixel(2 * 12, 0xEE);
    Bmp24dekomp(reinterpret_cast<const char*>(daten.data()), reinterpret_cast<Ptr>(pixel.data()), 3, 2, 0, 12, 0,
                SInt32(daten.size()));
    const Bytes erwartet24 = {0, 12, 11, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7};
    EXPECT_EQ(pixel, erwartet24);

    const Bytes zweiund = {1, 2, 3, 4, 5, 6, 7};
    Bytes p32(4 * 2, 0xEE);
    Bmp32dekomp(reinterpret_cast<const char*>(zweiund.data()), reinterpret_cast<Ptr>(p32.data()), 2, 1, 0, 8,
                SInt32(zweiund.size()));
    EXPECT_EQ(p32, (Bytes{4, 3, 2, 1, 0, 0, 0, 0}));

    const Bytes sechzehn = {0x1F, 0x00, 0xFF};  // one whole pixel, then half of one
    Bytes p16(4 * 2, 0xEE);
    G_origingParameterPtr->Openbmp1516bit = 0;
    Bmp16dekomp(reinterpret_cast<const char*>(sechzehn.data()), reinterpret_cast<Ptr>(p16.data()), 2, 1, 0, 8, 16, 0,
                SInt32(sechzehn.size()));
    EXPECT_EQ(p16, (Bytes{0, 0, 0, 255, 0, 0, 0, 0}));
}

}  // namespace
