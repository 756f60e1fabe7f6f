// JPEG 2000 reading and writing, judged by OpenJPEG's own tools: files made
// by opj_compress (grey, RGB, RGBA, grey with alpha, 16 bits; lossless and
// lossy; JP2 files and bare code streams) open with exactly the samples
// opj_decompress gives; files we write decode in opj_decompress exactly
// (lossless) or closely (lossy), carry their metadata as exiftool reads it,
// and respect a maximum file size; damaged files fail with a message and
// never crash.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/NoteAlertsSeam.h"
#include "../fileio/save_test_support.h"
#include "../formats/reader_messages.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "codecs/Jpeg2000Codec.h"
#include "fileio/FileIO.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Geometry.h"
#include "codecs/Iptc.h"
#include "platform/graphics/ImageFiles.h"
#include "support/image_records.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;
using Bytes = std::vector<UInt8>;

const char* const kOpjCompress = "/usr/bin/opj_compress";
const char* const kOpjDecompress = "/usr/bin/opj_decompress";
const char* const kExiftool = "/usr/bin/exiftool";

bool Werkzeuge() {
    return pvtool::Vorhanden(kOpjCompress) && pvtool::Vorhanden(kOpjDecompress) && pvtool::Vorhanden(kExiftool) &&
           pvtool::Vorhanden(pvtool::kConvert);
}

// opj_decompress's decoding as 8-bit RGBA: its raw output (planar, one or
// two little-endian bytes a sample) with wider samples cut to their high byte,
// grey repeated into red, green and blue, opaque without an alpha plane.
pvtest::Rgbabild OpjRgba(const std::string& datei, int breite, int hoehe, int komponenten, int bits,
                         const std::vector<std::string>& mehr = {}) {
    pvtest::Rgbabild b;
    const std::string roh = datei + ".rawl";
    std::vector<std::string> arg = {kOpjDecompress, "-i", datei, "-o", roh};
    arg.insert(arg.end(), mehr.begin(), mehr.end());
    std::string still;
    if (!pvtool::Ausfuehren(arg, &still)) return b;
    const Bytes r = pvtool::Lesen(roh);
    const std::size_t flaeche = std::size_t(breite) * hoehe, breit = bits > 8 ? 2 : 1;
    if (r.size() != flaeche * komponenten * breit) return b;
    auto wert = [&](int c, std::size_t i) {
        const std::size_t p = (c * flaeche + i) * breit;
        if (breit == 2) return UInt8((r[p + 1] << 8 | r[p]) >> (bits - 8));
        // Narrower samples are stretched over the whole range.
        const int oben = (1 << bits) - 1;
        return bits < 8 ? UInt8((r[p] * 255 + oben / 2) / oben) : r[p];
    };
    b.breite = breite;
    b.hoehe = hoehe;
    for (std::size_t i = 0; i < flaeche; ++i) {
        if (komponenten <= 2) {
            const UInt8 g = wert(0, i);
            b.rgba.insert(b.rgba.end(), {g, g, g, komponenten == 2 ? wert(1, i) : UInt8(255)});
        } else {
            const UInt8 a = komponenten == 4 ? wert(3, i) : UInt8(255);
            b.rgba.insert(b.rgba.end(), {wert(0, i), wert(1, i), wert(2, i), a});
        }
    }
    return b;
}

// What Jpeg2000auspacken made of a file: the record and its messages.
struct Gelesen {
    bool ok = false;
    Bildrec* bild = nullptr;
    std::string meldung;
    Gelesen() = default;
    Gelesen(const Gelesen&) = delete;
    ~Gelesen() {
        if (bild) Fensterinhaltloeschen(bild);
    }
    pvtest::Rgbabild Rgba() const {
        pvtest::Rgbabild b;
        b.breite = bild->Bildbreite;
        b.hoehe = bild->Bildhoehe;
        b.rgba = pvtest::Rgbapixel(bild);
        return b;
    }
};

// Reads the file as the open routine hands it over (in memory, batch mode),
// or from the file itself when `ausdatei`.
void Lesen(Gelesen& g, const std::string& pfad, bool ausdatei = false) {
    const Bytes daten = pvtool::Lesen(pfad);
    pvtest::Dateiblock block(daten);
    Initbildptr(g.bild);
    ASSERT_NE(g.bild, nullptr);
    Initfuerneuesbild(g.bild);
    pvtest::Messages m;
    FSSpec spec = FileSandbox::Spec(pfad);
    g.ok = Jpeg2000auspacken(g.bild, ausdatei ? nullptr : block.block, block.laenge, spec, true, true, true, 1,
                             nullptr);
    g.meldung = m.Text();
}

// A 67 x 45 picture: PGM, PPM or PAM (grey, RGB, RGBA, grey with alpha),
// 4, 8 or 16 bits, samples different from their neighbours.
std::string Netzbild(int kanaele, int bits) {
    const int w = 67, h = 45;
    const int maxwert = (1 << bits) - 1;
    std::string kopf;
    if (kanaele == 1)
        kopf = "P5\n67 45\n" + std::to_string(maxwert) + "\n";
    else if (kanaele == 3)
        kopf = "P6\n67 45\n" + std::to_string(maxwert) + "\n";
    else
        kopf = std::string("P7\nWIDTH 67\nHEIGHT 45\nDEPTH ") + std::to_string(kanaele) + "\nMAXVAL " +
               std::to_string(maxwert) + "\nTUPLTYPE " + (kanaele == 4 ? "RGB_ALPHA" : "GRAYSCALE_ALPHA") +
               "\nENDHDR\n";
    std::string s = kopf;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < kanaele; ++c) {
                const UInt32 v = UInt32(x * 977 + y * 331 + c * 7919 + x * y * 13) & 0xFFFF;
                if (bits == 16) s.push_back(char(v >> 8));
                s.push_back(char(bits == 16 ? v & 0xFF : (v >> 3) & maxwert));
            }
    return s;
}

class Jpeg2000Reading : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Werkzeuge()) GTEST_SKIP() << "opj_compress, opj_decompress, exiftool or ImageMagick missing";
        ordner = box.Path("work");
    }
    std::string Pfad(const std::string& n) const { return ordner + "/" + n; }
    FileSandbox box;
    std::string ordner;
    std::string still_;  // the tools' chatter
};

TEST_F(Jpeg2000Reading, FilesOfOpjCompressOpenAsOpjDecompressDecodesThem) {
    struct Fall {
        const char* name;
        int kanaele, bits;
        const char* opj;    // the file opj_compress writes (it goes by the extension)
        const char* datei;  // the name we open it under
        std::vector<std::string> optionen;
    };
    const Fall faelle[] = {
        {"grey lossless", 1, 8, "grey.jp2", "grey.jp2", {}},
        {"grey code stream", 1, 8, "grey.j2k", "grey.j2k", {}},
        {"RGB lossless", 3, 8, "rgb.jp2", "rgb.jp2", {}},
        {"RGB lossy by rate", 3, 8, "rgb-r20.jp2", "rgb-r20.jp2", {"-r", "20"}},
        {"RGB lossy by quality, code stream", 3, 8, "rgb-q30.j2k", "rgb-q30.j2c", {"-q", "30", "-I"}},
        {"RGB tiled with several layers", 3, 8, "rgb-tiles.jp2", "rgb-tiles.jpf",
         {"-t", "32,32", "-r", "40,10,1", "-n", "3"}},
        {"RGBA lossless", 4, 8, "rgba.jp2", "rgba.jp2", {}},
        {"grey with alpha", 2, 8, "greya.jp2", "greya.jp2", {}},
        {"grey 16 bits", 1, 16, "grey16.jp2", "grey16.jp2", {}},
        {"grey 4 bits", 1, 4, "grey4.jp2", "grey4.jp2", {}},
        {"RGB 16 bits lossy, code stream", 3, 16, "rgb16.j2k", "rgb16.jpc", {"-r", "8"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // PGM and PPM go to opj_compress as they are; PAM through PNG.
        std::string quelle = Pfad(std::string(f.opj) + (f.kanaele == 1 ? ".pgm" : f.kanaele == 3 ? ".ppm" : ".pam"));
        FileSandbox::Write(quelle, Netzbild(f.kanaele, f.bits));
        std::vector<std::string> roh;
        if (f.bits < 8) {
            // PGM samples below 8 bits become 8-bit components: the bare
            // samples go in with their depth stated.
            const std::string pgm = Netzbild(f.kanaele, f.bits);
            quelle = Pfad(std::string(f.opj) + ".raw");
            FileSandbox::Write(quelle, pgm.substr(pgm.size() - 67 * 45));
            roh = {"-F", "67,45,1," + std::to_string(f.bits) + ",u"};
        }
        if (f.kanaele == 2 || f.kanaele == 4) {
            const std::string png = quelle + ".png";
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, quelle, png}));
            quelle = png;
        }
        const std::string opj = Pfad(f.opj), datei = Pfad(f.datei);
        std::vector<std::string> arg = {kOpjCompress, "-i", quelle, "-o", opj};
        arg.insert(arg.end(), f.optionen.begin(), f.optionen.end());
        arg.insert(arg.end(), roh.begin(), roh.end());
        std::string still;
        ASSERT_TRUE(pvtool::Ausfuehren(arg, &still));
        if (opj != datei) std::filesystem::copy_file(opj, datei);
        const pvtest::Rgbabild erwartet = OpjRgba(opj, 67, 45, f.kanaele, f.bits);
        ASSERT_FALSE(erwartet.rgba.empty());

        Gelesen g;
        Lesen(g, datei);
        ASSERT_TRUE(g.ok) << g.meldung;
        EXPECT_EQ(g.bild->Formatcode, FourCC("jp2 "));
        EXPECT_EQ(g.bild->Formatname.str(), "JPEG 2000");
        EXPECT_EQ(g.bild->Bildtiefe, f.kanaele == 1 ? 8 : 32);
        EXPECT_EQ(g.bild->Alphagworld != nullptr, f.kanaele == 2 || f.kanaele == 4);
        EXPECT_EQ(g.bild->Cmykdaten, 0);
        EXPECT_EQ(pvtest::Abweichung(g.Rgba(), erwartet), 0);
    }
}

// High-throughput code streams (HTJ2K, written by OpenJPH's ojph_compress):
// grey and RGB, reversible and lossy, open as opj_decompress decodes them,
// the reversible ones exactly as the source picture.
TEST_F(Jpeg2000Reading, HighThroughputCodeStreamsOpenAsOpjDecompressDecodesThem) {
    const char* const kOjphCompress = "/usr/bin/ojph_compress";
    if (!pvtool::Vorhanden(kOjphCompress)) GTEST_SKIP() << "OpenJPH's tools are not installed";
    struct Fall {
        const char* name;
        int kanaele;
        bool umkehrbar;
    };
    for (const Fall f : {Fall{"grey reversible", 1, true}, Fall{"RGB reversible", 3, true}, Fall{"RGB lossy", 3, false}}) {
        SCOPED_TRACE(f.name);
        const std::string quelle = Pfad(std::string("ht-") + std::to_string(f.kanaele) + (f.kanaele == 1 ? ".pgm" : ".ppm"));
        FileSandbox::Write(quelle, Netzbild(f.kanaele, 8));
        const std::string strom = Pfad(std::string("ht-") + std::to_string(f.kanaele) + (f.umkehrbar ? "r" : "l") + ".j2c");
        std::string still;
        ASSERT_TRUE(pvtool::Ausfuehren({kOjphCompress, "-i", quelle, "-o", strom, "-reversible", f.umkehrbar ? "true" : "false"}, &still));
        // The code stream states the high-throughput block coder (bit 6 of
        // the COD marker's code-block style).
        const Bytes b = pvtool::Lesen(strom);
        const std::string t(b.begin(), b.end());
        const std::size_t cod = t.find("\xFF\x52");
        ASSERT_NE(cod, std::string::npos);
        ASSERT_LT(cod + 12, b.size());
        EXPECT_TRUE(b[cod + 12] & 0x40) << "code-block style " << int(b[cod + 12]);
        const pvtest::Rgbabild erwartet = OpjRgba(strom, 67, 45, f.kanaele, 8);
        ASSERT_FALSE(erwartet.rgba.empty());
        Gelesen g;
        Lesen(g, strom);
        ASSERT_TRUE(g.ok) << g.meldung;
        EXPECT_EQ(g.bild->Formatcode, FourCC("jp2 "));
        EXPECT_EQ(pvtest::Abweichung(g.Rgba(), erwartet), 0);
        if (f.umkehrbar) {
            // The source's samples, the last bytes of the netpbm file.
            const std::string pnm = Netzbild(f.kanaele, 8);
            const std::size_t flaeche = 67 * 45;
            const std::string proben = pnm.substr(pnm.size() - flaeche * std::size_t(f.kanaele));
            pvtest::Rgbabild quellbild;
            quellbild.breite = 67;
            quellbild.hoehe = 45;
            for (std::size_t i = 0; i < flaeche; ++i) {
                for (int c = 0; c < 3; ++c)
                    quellbild.rgba.push_back(UInt8(proben[f.kanaele == 1 ? i : 3 * i + std::size_t(c)]));
                quellbild.rgba.push_back(255);
            }
            EXPECT_EQ(pvtest::Abweichung(g.Rgba(), quellbild), 0);
        }
    }
}

// Subsampled components: the picture has the size of its full-resolution
// components' grid (image offset taken off, divided by their subsampling)
// as opj_decompress gives it, never the reference grid's, and components
// subsampled further are spread over it. Components all subsampled alike
// (opj_compress -s) keep their colours, also across tiles and with an image
// offset, exactly; 4:2:0 and 4:2:2 YCbCr from bare planes differ from
// opj_decompress by a rounding step of the colour conversion at most.
// opj_decompress leaves the first row and column of a 4:2:0 picture at an
// odd offset black; those are not compared.
TEST_F(Jpeg2000Reading, SubsampledFilesOpenOnTheirComponentGridAsOpjDecompressGivesThem) {
    struct Fall {
        const char* name;
        const char* datei;
        const char* planes;  // "" for the 67 x 45 PPM, else the subsampling of bare planes for -F
        std::vector<std::string> optionen;
        int breite, hoehe;
        int toleranz;
        bool randweg;
    };
    const Fall faelle[] = {
        {"4 x 4 alike, code stream", "s44.j2k", "", {"-s", "4,4"}, 67, 45, 0, false},
        {"4 x 4 alike over tiles, code stream", "s44t.j2k", "", {"-s", "4,4", "-t", "64,64"}, 67, 45, 0, false},
        {"4 x 4 alike over tiles, JP2", "s44t.jp2", "", {"-s", "4,4", "-t", "32,48"}, 67, 45, 0, false},
        {"2 x 2 alike, tiles and image offset", "s22d.jp2", "", {"-s", "2,2", "-t", "64,64", "-d", "3312,441", "-T", "3300,400"},
         67, 44, 0, false},
        {"4:2:0 code stream", "yuv420.j2k", "1x1:2x2:2x2", {}, 67, 45, 1, false},
        {"4:2:0 JP2 over tiles", "yuv420t.jp2", "1x1:2x2:2x2", {"-t", "32,32"}, 67, 45, 1, false},
        {"4:2:2 JP2", "yuv422.jp2", "1x1:2x1:2x1", {}, 67, 45, 1, false},
        {"4:2:0 JP2, tiles and odd offset", "yuv420d.jp2", "1x1:2x2:2x2", {"-t", "32,32", "-d", "1,1"}, 67, 45, 1,
         true},
    };
    FileSandbox::Write(Pfad("quelle.ppm"), Netzbild(3, 8));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> arg = {kOpjCompress, "-i", Pfad("quelle.ppm"), "-o", Pfad(f.datei)};
        if (*f.planes) {
            // Bare planes: luma 67 x 45, each chroma plane at its subsampling.
            const int cx = f.planes[6] - '0', cy = f.planes[8] - '0';
            const int cw = (67 + cx - 1) / cx, ch = (45 + cy - 1) / cy;
            std::string roh;
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 67; ++x) roh.push_back(char((x * 3 + y * 5) & 255));
            for (int c = 1; c <= 2; ++c)
                for (int y = 0; y < ch; ++y)
                    for (int x = 0; x < cw; ++x)
                        roh.push_back(char((x / 4 + y / 4) % 2 ? 128 + ((x * 9 * c - y * 7) % 100) : 128 - c * 40));
            const std::string planes = Pfad(std::string(f.datei) + ".raw");
            FileSandbox::Write(planes, roh);
            arg = {kOpjCompress, "-i", planes, "-o", Pfad(f.datei), "-F", std::string("67,45,3,8,u@") + f.planes};
        }
        arg.insert(arg.end(), f.optionen.begin(), f.optionen.end());
        std::string still;
        ASSERT_TRUE(pvtool::Ausfuehren(arg, &still));
        pvtest::Rgbabild erwartet = OpjRgba(Pfad(f.datei), f.breite, f.hoehe, 3, 8);
        ASSERT_FALSE(erwartet.rgba.empty()) << "opj_decompress gives no " << f.breite << " x " << f.hoehe;

        Gelesen g;
        Lesen(g, Pfad(f.datei));
        ASSERT_TRUE(g.ok) << g.meldung;
        ASSERT_EQ(g.bild->Bildbreite, f.breite);
        ASSERT_EQ(g.bild->Bildhoehe, f.hoehe);
        pvtest::Rgbabild unser = g.Rgba();
        if (f.randweg)
            for (int y = 0; y < f.hoehe; ++y)
                for (int x = 0; x < f.breite; ++x)
                    if (x == 0 || y == 0)
                        for (int k = 0; k < 4; ++k)
                            unser.rgba[std::size_t(4 * (y * f.breite + x) + k)] =
                                erwartet.rgba[std::size_t(4 * (y * f.breite + x) + k)];
        EXPECT_LE(pvtest::Abweichung(unser, erwartet), f.toleranz);
    }
}

// Header boxes that OpenJPEG only warns about (a colour box longer than its
// method needs, a second image header, an unknown box, a second colour box)
// leave the picture as opj_decompress decodes it; those it refuses (a
// colour box too short, an image header whose size contradicts the code
// stream's) are refused with a message naming the file.
TEST_F(Jpeg2000Reading, OddHeaderBoxesDecodeAsOpjDecompressDecodesThemOrAreRefused) {
    FileSandbox::Write(Pfad("rgb.ppm"), Netzbild(3, 8));
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjCompress, "-i", Pfad("rgb.ppm"), "-o", Pfad("rgb.jp2")}, &still_));
    const Bytes gut = pvtool::Lesen(Pfad("rgb.jp2"));
    // opj_compress writes signature (12), file type (20), then the header
    // box with the image header (22) and the colour box (15).
    ASSERT_GT(gut.size(), 32u + 45u);
    ASSERT_EQ(std::string(gut.begin() + 36, gut.begin() + 40), "jp2h");
    ASSERT_EQ(std::string(gut.begin() + 44, gut.begin() + 48), "ihdr");
    ASSERT_EQ(std::string(gut.begin() + 66, gut.begin() + 70), "colr");
    const Bytes ihdr(gut.begin() + 40, gut.begin() + 62), colr(gut.begin() + 62, gut.begin() + 77);
    auto kasten = [](const char* typ, const Bytes& inhalt) {
        const UInt32 n = UInt32(inhalt.size() + 8);
        Bytes b = {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)};
        b.insert(b.end(), typ, typ + 4);
        b.insert(b.end(), inhalt.begin(), inhalt.end());
        return b;
    };
    // The file with another header box content.
    auto mit = [&](std::initializer_list<Bytes> teile) {
        Bytes kopf;
        for (const Bytes& t : teile) kopf.insert(kopf.end(), t.begin(), t.end());
        Bytes b(gut.begin(), gut.begin() + 32);
        const Bytes box = kasten("jp2h", kopf);
        b.insert(b.end(), box.begin(), box.end());
        b.insert(b.end(), gut.begin() + 77, gut.end());
        return b;
    };
    Bytes ihdrgross = ihdr;  // height 99, width 88
    ihdrgross[8] = 0, ihdrgross[11] = 99, ihdrgross[12] = 0, ihdrgross[15] = 88;
    struct Fall {
        const char* name;
        Bytes datei;
        bool ok;
    };
    const Fall faelle[] = {
        {"colour box longer than its method", mit({ihdr, kasten("colr", {1, 0, 0, 0, 0, 0, 16, 0, 0})}), true},
        {"second image header", mit({ihdr, ihdr, colr}), true},
        {"second colour box", mit({ihdr, colr, kasten("colr", {1, 0, 0, 0, 0, 0, 17})}), true},
        {"unknown box in the header", mit({ihdr, colr, kasten("abcd", {'h', 'e', 'l', 'l', 'o'})}), true},
        {"colour method 3", mit({ihdr, kasten("colr", {3, 0, 0, 0, 0, 0, 16})}), true},
        {"colour box too short", mit({ihdr, kasten("colr", {1, 0, 0, 0})}), false},
        {"image header contradicting the code stream", mit({ihdrgross, colr}), false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string pfad = Pfad("odd.jp2");
        pvtool::Schreiben(pfad, f.datei);
        std::filesystem::remove(pfad + ".rawl");
        const pvtest::Rgbabild erwartet = OpjRgba(pfad, 67, 45, 3, 8);
        ASSERT_EQ(erwartet.rgba.empty(), !f.ok) << "opj_decompress judges the file otherwise";
        Gelesen g;
        Lesen(g, pfad);
        ASSERT_EQ(g.ok, f.ok) << g.meldung;
        if (f.ok) {
            EXPECT_EQ(pvtest::Abweichung(g.Rgba(), erwartet), 0);
            EXPECT_TRUE(g.meldung.empty()) << g.meldung;
        } else {
            EXPECT_NE(g.meldung.find("odd.jp2"), std::string::npos) << g.meldung;
        }
    }
}

// The codec reads the file itself when the open routine could not hold it.
TEST_F(Jpeg2000Reading, FileNotInMemoryIsReadFromTheFile) {
    FileSandbox::Write(Pfad("rgb.ppm"), Netzbild(3, 8));
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjCompress, "-i", Pfad("rgb.ppm"), "-o", Pfad("rgb.jp2")}, &still_));
    Gelesen imspeicher, ausdatei;
    Lesen(imspeicher, Pfad("rgb.jp2"));
    Lesen(ausdatei, Pfad("rgb.jp2"), true);
    ASSERT_TRUE(imspeicher.ok);
    ASSERT_TRUE(ausdatei.ok) << ausdatei.meldung;
    EXPECT_EQ(pvtest::Abweichung(ausdatei.Rgba(), imspeicher.Rgba()), 0);
}

// A ".jpx" file is first offered to the JPEG container reader; one it
// does not take is decoded as JPEG 2000 and shown as such.
TEST_F(Jpeg2000Reading, JpxFileNotTakenAsAContainerIsReadAsJpeg2000) {
    FileSandbox::Write(Pfad("rgb.ppm"), Netzbild(3, 8));
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjCompress, "-i", Pfad("rgb.ppm"), "-o", Pfad("rgb.jp2")}, &still_));
    std::filesystem::copy_file(Pfad("rgb.jp2"), Pfad("photo.jpx"));
    Gelesen jp2, jpx;
    Lesen(jp2, Pfad("rgb.jp2"));
    Lesen(jpx, Pfad("photo.jpx"));
    ASSERT_TRUE(jpx.ok) << jpx.meldung;
    EXPECT_EQ(jpx.bild->Formatcode, FourCC("jp2 "));
    EXPECT_EQ(jpx.bild->Formatname.str(), "JPEG 2000");
    EXPECT_EQ(pvtest::Abweichung(jpx.Rgba(), jp2.Rgba()), 0);
}

// An image larger than a pixel buffer may be is decoded at half its size,
// as opj_decompress gives it with one resolution level dropped.
TEST_F(Jpeg2000Reading, ImageTooLargeForABufferIsDecodedAtAReducedSize) {
    FileSandbox::Write(Pfad("rgb.ppm"), Netzbild(3, 8));
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjCompress, "-i", Pfad("rgb.ppm"), "-o", Pfad("rgb.jp2")}, &still_));
    const pvtest::Rgbabild erwartet = OpjRgba(Pfad("rgb.jp2"), 34, 23, 3, 8, {"-r", "1"});
    ASSERT_FALSE(erwartet.rgba.empty());
    const SInt64 vorher = pv::graphics::SetMaxImagePixels(2000);
    Gelesen g;
    Lesen(g, Pfad("rgb.jp2"));
    pv::graphics::SetMaxImagePixels(vorher);
    ASSERT_TRUE(g.ok) << g.meldung;
    EXPECT_EQ(g.bild->Bildbreite, 34);
    EXPECT_EQ(g.bild->Bildhoehe, 23);
    EXPECT_EQ(pvtest::Abweichung(g.Rgba(), erwartet), 0);
}

TEST_F(Jpeg2000Reading, DamagedAndForeignFilesFailWithoutACrash) {
    FileSandbox::Write(Pfad("rgb.ppm"), Netzbild(3, 8));
    ASSERT_TRUE(
        pvtool::Ausfuehren({kOpjCompress, "-i", Pfad("rgb.ppm"), "-o", Pfad("rgb.jp2"), "-r", "5"}, &still_));
    const Bytes gut = pvtool::Lesen(Pfad("rgb.jp2"));
    ASSERT_GT(gut.size(), 400u);
    struct Fall {
        const char* name;
        Bytes daten;
        const char* datei;
        bool meldung;
    };
    Bytes abgeschnitten(gut.begin(), gut.begin() + 120);
    Bytes kopfkaputt = gut;
    for (std::size_t i = 40; i < 120; ++i) kopfkaputt[i] ^= 0x5A;
    Bytes riesig = gut;  // the code stream claims 4 billion pixels a side
    for (std::size_t i = 0; i + 12 < riesig.size(); ++i)
        if (riesig[i] == 0xFF && riesig[i + 1] == 0x51) {
            for (int k = 0; k < 8; ++k) riesig[i + 6 + k] = 0xFF;
            break;
        }
    Bytes fremd(1000, 0x42);
    Bytes halb(gut.begin(), gut.begin() + long(gut.size() * 2 / 3));
    const Fall faelle[] = {
        {"128 bytes or less: silently not decoded", abgeschnitten, "short.jp2", false},
        {"damaged header", kopfkaputt, "damaged.jp2", true},
        {"absurd size", riesig, "huge.jp2", true},
        {"not JPEG 2000 at all", fremd, "foreign.jp2", true},
        {"code stream cut short", halb, "cut.jp2", true},
        {"JPEG 2000 under another extension", gut, "photo.png", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string pfad = Pfad(f.datei);
        pvtool::Schreiben(pfad, f.daten);
        Gelesen g;
        Lesen(g, pfad);
        EXPECT_FALSE(g.ok);
        EXPECT_EQ(g.bild->Bildgworld, nullptr);
        EXPECT_EQ(!g.meldung.empty(), f.meldung) << g.meldung;
        if (f.meldung) {
            EXPECT_NE(g.meldung.find(f.datei), std::string::npos) << g.meldung;
        }
    }
}

// Resolutions travel as grid points per metre in 16-bit fractions with a
// power of ten: whole dots per inch come back exactly where the fields
// allow, and close to it beyond; none written gives none read.
TEST_F(Jpeg2000Reading, ResolutionsComeBackAsWritten) {
    struct Fall {
        SInt32 h, v;
        double toleranz;
    };
    const Fall faelle[] = {{72, 72, 1e-9},     {96, 300, 1e-9},   {1200, 2400, 1e-9}, {13107, 1, 1e-9},
                           {50000, 65536, 1e-9}, {999999, 7, 0.5}, {0, 0, 0}};
    std::vector<UInt8> pixel(8 * 4 * 8, 0x80);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.h) + " x " + std::to_string(f.v));
        const std::string pfad = Pfad("res.jp2");
        FileSandbox::Write(pfad, "");
        FSSpec spec = FileSandbox::Spec(pfad);
        ASSERT_EQ(Jpeg2000Write(spec, reinterpret_cast<Ptr>(pixel.data()), 32, 8, 8, kJp2LayoutRgb, nullptr, 0, nullptr,
                                0, nullptr, 0, f.h, f.v, false, 0, 100, nullptr, false),
                  noErr);
        const Bytes datei = pvtool::Lesen(pfad);
        GWorldPtr gw = nullptr;
        CTabHandle tabelle = nullptr;
        bool cmyk = false;
        SInt32 w = 0, h = 0, tiefe = 0, art = 0, icclaenge = 0, xmllaenge = 0, komponenten = 0;
        Ptr icc = nullptr, xml = nullptr;
        double ah = -1, av = -1;
        Handle iptc = nullptr;
        EXPECT_EQ(Jpeg2000Read(datei.data(), SInt32(datei.size()), spec, gw, tabelle, nullptr, cmyk, w, h, tiefe, art,
                               icc, icclaenge, xml, xmllaenge, ah, av, iptc, nullptr, komponenten),
                  noErr);
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&tabelle);
        EXPECT_EQ(art, kJp2Rgb);
        EXPECT_EQ(komponenten, 3);
        EXPECT_NEAR(ah, f.h, f.toleranz * std::max(1, f.h));
        EXPECT_NEAR(av, f.v, f.toleranz * std::max(1, f.v));
    }
}

// Icon families hold JPEG 2000 elements too; they are drawn through the
// same decoder, with the fourth component as opacity.
TEST_F(Jpeg2000Reading, IconFamilyElementIsDrawnThroughTheSameDecoder) {
    std::vector<UInt8> pixel;  // alpha, red, green, blue
    for (int i = 0; i < 32 * 32; ++i)
        pixel.insert(pixel.end(), {UInt8(i % 7 == 0 ? 0 : 255), UInt8(i), UInt8(i * 3), 200});
    FileSandbox::Write(Pfad("icon.jp2"), "");
    FSSpec spec = FileSandbox::Spec(Pfad("icon.jp2"));
    ASSERT_EQ(Jpeg2000Write(spec, reinterpret_cast<Ptr>(pixel.data()), 32 * 4, 32, 32, kJp2LayoutRgb, nullptr, 0,
                            nullptr, 0, nullptr, 0, 0, 0, false, 0, 100, nullptr, true),
              noErr);
    const Bytes jp2 = pvtool::Lesen(Pfad("icon.jp2"));
    Bytes familie{'i', 'c', 'n', 's', 0, 0, 0, 0, 'i', 'c', '1', '1', 0, 0, 0, 0};
    familie.insert(familie.end(), jp2.begin(), jp2.end());
    const std::size_t gesamt = familie.size(), element = jp2.size() + 8;
    for (int i = 0; i < 4; ++i) {
        familie[4 + i] = UInt8(gesamt >> (24 - 8 * i));
        familie[12 + i] = UInt8(element >> (24 - 8 * i));
    }
    EXPECT_EQ(PrvIconFamilySide(familie.data(), familie.size()), 32);
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvRenderIconFamily(familie.data(), familie.size(), &gw), noErr);
    {
        pv::bridges::GWorldLock sperre(gw);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        const std::size_t zeile = std::size_t(PrvGetRowBytes(gw));
        const UInt8* eins = p + 4;  // pixel (1, 0): opaque
        EXPECT_EQ((std::array<UInt8, 4>{eins[0], eins[1], eins[2], eins[3]}), (std::array<UInt8, 4>{255, 1, 3, 200}));
        const UInt8* sieben = p + zeile + 4 * 7;  // pixel (7, 1) = i 39: opaque
        EXPECT_EQ(sieben[0], 255);
        EXPECT_EQ(p[0], 0) << "pixel 0 is transparent";
    }
    PrvDisposeGWorld(&gw);
}

// Four components flagged CMYK stay CMYK and give no alpha channel; the
// writer's CMYK layout is what the reader gets back.
TEST_F(Jpeg2000Reading, CmykFileIsFlaggedAndKeepsItsFourInks) {
    const SInt32 w = 19, h = 11;
    std::vector<UInt8> pixel(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = UInt8(i * 37 + (i >> 3));
    const std::string pfad = Pfad("cmyk.jp2");
    FileSandbox::Write(pfad, "");
    FSSpec spec = FileSandbox::Spec(pfad);
    ASSERT_EQ(Jpeg2000Write(spec, reinterpret_cast<Ptr>(pixel.data()), w * 4, w, h, kJp2LayoutCmyk, nullptr, 0,
                            nullptr, 0, nullptr, 0, 300, 300, false, 0, 100, nullptr, false),
              noErr);
    Gelesen g;
    Lesen(g, pfad);
    ASSERT_TRUE(g.ok) << g.meldung;
    EXPECT_EQ(g.bild->Cmykdaten, 1);
    EXPECT_EQ(g.bild->Alphagworld, nullptr);
    EXPECT_DOUBLE_EQ(std::round(g.bild->Aufloesungx * 1000) / 1000, 300);
    pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
        const UInt8* q = &pixel[(std::size_t(y) * w + x) * 4];
        ASSERT_EQ((std::array<UInt8, 4>{p.null, p.rot, p.gruen, p.blau}),
                  (std::array<UInt8, 4>{q[0], q[1], q[2], q[3]}))
            << x << "," << y;
    });
}

// A palette file: one component of indices, a 'pclr' box of RGB entries
// and a 'cmap' box mapping the component through it. The picture is the
// palette's colours, as opj_decompress gives them.
TEST_F(Jpeg2000Reading, PaletteFileOpensInItsColoursAsOpjDecompressGivesThem) {
    const int w = 24, h = 10;
    std::string pgm = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pgm += char((x + y) % 6);
    const std::string quelle = Pfad("index.pgm"), strom = Pfad("index.j2k"), datei = Pfad("palette.jp2");
    FileSandbox::Write(quelle, pgm);
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjCompress, "-i", quelle, "-o", strom, "-n", "3"}, &still_));
    const Bytes code = pvtool::Lesen(strom);
    ASSERT_FALSE(code.empty());
    const UInt8 farben[6][3] = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {250, 200, 10}, {17, 34, 51}, {255, 255, 255}};
    Bytes f;
    auto u32 = [&](UInt32 v) {
        for (int i = 3; i >= 0; --i) f.push_back(UInt8(v >> (8 * i)));
    };
    auto u16 = [&](UInt32 v) { f.push_back(UInt8(v >> 8)), f.push_back(UInt8(v)); };
    auto kasten = [&](const char* typ, auto inhalt) {
        const std::size_t anfang = f.size();
        u32(0);
        f.insert(f.end(), typ, typ + 4);
        inhalt();
        const UInt32 n = UInt32(f.size() - anfang);
        for (int i = 0; i < 4; ++i) f[anfang + std::size_t(i)] = UInt8(n >> (24 - 8 * i));
    };
    kasten("jP  ", [&] { u32(0x0D0A870A); });
    kasten("ftyp", [&] {
        f.insert(f.end(), {'j', 'p', '2', ' '});
        u32(0);
        f.insert(f.end(), {'j', 'p', '2', ' '});
    });
    kasten("jp2h", [&] {
        kasten("ihdr", [&] {
            u32(h), u32(w), u16(1);
            f.insert(f.end(), {7, 7, 0, 0});
        });
        kasten("colr", [&] {
            f.insert(f.end(), {1, 0, 0});
            u32(16);
        });
        kasten("pclr", [&] {
            u16(6);
            f.insert(f.end(), {3, 7, 7, 7});
            for (const auto& c : farben) f.insert(f.end(), {c[0], c[1], c[2]});
        });
        kasten("cmap", [&] {
            for (UInt8 spalte = 0; spalte < 3; ++spalte) {
                u16(0);
                f.insert(f.end(), {1, spalte});
            }
        });
    });
    kasten("jp2c", [&] { f.insert(f.end(), code.begin(), code.end()); });
    pvtool::Schreiben(datei, f);

    const pvtest::Rgbabild erwartet = OpjRgba(datei, w, h, 3, 8);
    ASSERT_FALSE(erwartet.rgba.empty()) << "opj_decompress does not decode the palette file";
    Gelesen g;
    Lesen(g, datei);
    ASSERT_TRUE(g.ok) << g.meldung;
    EXPECT_EQ(pvtest::Abweichung(g.Rgba(), erwartet), 0);
    const pvtest::Rgbabild b = g.Rgba();
    const std::size_t i = 4 * std::size_t(3 * w + 7);  // index (7 + 3) % 6 = 4
    EXPECT_EQ((Bytes{b.rgba[i], b.rgba[i + 1], b.rgba[i + 2]}), (Bytes{17, 34, 51}));
}

// A code stream of 257 components (the conformance streams have one) opens
// with its first three as red, green and blue, as opj_decompress gives them.
TEST_F(Jpeg2000Reading, ManyComponentsOpenWithTheirFirstThree) {
    const int w = 6, h = 5, n = 257;
    Bytes roh;
    for (int c = 0; c < n; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) roh.push_back(UInt8(x * 40 + y * 9 + c * 7));
    const std::string quelle = Pfad("many.raw"), datei = Pfad("many.j2k");
    pvtool::Schreiben(quelle, roh);
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjCompress, "-i", quelle, "-o", datei, "-F", "6,5,257,8,u", "-n", "1"}, &still_));
    const pvtest::Rgbabild erwartet = OpjRgba(datei, w, h, n, 8);
    ASSERT_FALSE(erwartet.rgba.empty()) << "opj_decompress does not decode the file";
    Gelesen g;
    Lesen(g, datei);
    ASSERT_TRUE(g.ok) << g.meldung;
    EXPECT_EQ(g.meldung, "");
    EXPECT_EQ(pvtest::Abweichung(g.Rgba(), erwartet), 0);
}

// Opacity named by the channel definitions beside five components: per
// colour (the layout of OpenJPEG's issue 414: colours given out of order,
// one component the opacity of two colours) or of the whole image with a
// fifth component of no stated kind. The picture has an alpha channel, and
// it and the colours are those opj_decompress gives.
TEST_F(Jpeg2000Reading, OpacityOfTheChannelDefinitionsBesideMoreComponents) {
    const int w = 8, h = 6, n = 5;
    Bytes roh;
    for (int c = 0; c < n; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) roh.push_back(UInt8(x * 30 + y * 20 + c * 50));
    const std::string quelle = Pfad("five.raw"), strom = Pfad("five.j2k");
    pvtool::Schreiben(quelle, roh);
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjCompress, "-i", quelle, "-o", strom, "-F", "8,6,5,8,u", "-n", "1"}, &still_));
    const Bytes code = pvtool::Lesen(strom);
    ASSERT_FALSE(code.empty());
    struct Kanal {
        UInt16 cn, typ, asoc;
    };
    const std::vector<std::vector<Kanal>> faelle = {
        {{4, 0, 1}, {2, 0, 2}, {3, 0, 3}, {0, 1, 1}, {0, 1, 2}, {1, 1, 3}},
        {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 1, 0}, {4, 65535, 65535}},
    };
    int nummer = 0;
    for (const std::vector<Kanal>& kanaele : faelle) {
        SCOPED_TRACE(nummer);
        Bytes f;
        auto u32 = [&](UInt32 v) {
            for (int i = 3; i >= 0; --i) f.push_back(UInt8(v >> (8 * i)));
        };
        auto u16 = [&](UInt32 v) { f.push_back(UInt8(v >> 8)), f.push_back(UInt8(v)); };
        auto kasten = [&](const char* typ, auto inhalt) {
            const std::size_t anfang = f.size();
            u32(0);
            f.insert(f.end(), typ, typ + 4);
            inhalt();
            const UInt32 laenge = UInt32(f.size() - anfang);
            for (int i = 0; i < 4; ++i) f[anfang + std::size_t(i)] = UInt8(laenge >> (24 - 8 * i));
        };
        kasten("jP  ", [&] { u32(0x0D0A870A); });
        kasten("ftyp", [&] {
            f.insert(f.end(), {'j', 'p', '2', ' '});
            u32(0);
            f.insert(f.end(), {'j', 'p', '2', ' '});
        });
        kasten("jp2h", [&] {
            kasten("ihdr", [&] {
                u32(h), u32(w), u16(n);
                f.insert(f.end(), {7, 7, 0, 0});
            });
            kasten("colr", [&] {
                f.insert(f.end(), {1, 0, 0});
                u32(16);
            });
            kasten("cdef", [&] {
                u16(UInt32(kanaele.size()));
                for (const Kanal& k : kanaele) u16(k.cn), u16(k.typ), u16(k.asoc);
            });
        });
        kasten("jp2c", [&] { f.insert(f.end(), code.begin(), code.end()); });
        const std::string datei = Pfad("five" + std::to_string(nummer) + ".jp2");
        const std::string png = Pfad("five" + std::to_string(nummer++) + "-opj.png");
        pvtool::Schreiben(datei, f);
        ASSERT_TRUE(pvtool::Ausfuehren({kOpjDecompress, "-i", datei, "-o", png}, &still_));
        Gelesen g;
        Lesen(g, datei);
        ASSERT_TRUE(g.ok) << g.meldung;
        EXPECT_NE(g.bild->Alphagworld, nullptr);
        EXPECT_EQ(pvtest::Abweichung(g.Rgba(), pvtest::ImageMagickRgba(png, ordner)), 0);
    }
}

// An image above four megapixels goes to the encoder in tiles of 1,024
// pixels square, straight from the pixel buffer: opj_dump sees the tiles
// and the reversible transform, opj_decompress and our reader the same
// samples.
TEST_F(Jpeg2000Reading, LargeImageIsWrittenInLosslessTilesThatOpjDecompressAgreesWith) {
    const SInt32 w = 2100, h = 2050, zeile = 2112;
    std::vector<UInt8> pixel(std::size_t(zeile) * h, 0);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) pixel[std::size_t(y) * zeile + x] = UInt8((x * 7) ^ (y * 3) ^ ((x * y) >> 9));
    const std::string pfad = Pfad("large.jp2");
    FileSandbox::Write(pfad, "");
    FSSpec spec = FileSandbox::Spec(pfad);
    ASSERT_EQ(Jpeg2000Write(spec, reinterpret_cast<Ptr>(pixel.data()), zeile, w, h, kJp2LayoutGrau, nullptr, 0,
                            nullptr, 0, nullptr, 0, 0, 0, false, 0, 100, nullptr, false),
              noErr);
    std::string dump;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/opj_dump", "-i", pfad}, dump));
    EXPECT_NE(dump.find("tdx=1024, tdy=1024"), std::string::npos) << dump.substr(0, 600);
    EXPECT_NE(dump.find("tw=3, th=3"), std::string::npos);
    EXPECT_NE(dump.find("numlayers=1"), std::string::npos);
    EXPECT_NE(dump.find("qmfbid=1"), std::string::npos);
    const std::string pgm = pfad + ".pgm";
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjDecompress, "-i", pfad, "-o", pgm}, static_cast<std::string*>(nullptr)));
    const Bytes p = pvtool::Lesen(pgm);
    ASSERT_GT(p.size(), std::size_t(w) * h);
    const std::string kopf(p.size() - std::size_t(w) * h, ' ');  // the PGM header, comment and all
    Gelesen g;
    Lesen(g, pfad);
    ASSERT_TRUE(g.ok) << g.meldung;
    pv::bridges::GWorldLock sperre(g.bild->Bildgworld);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(g.bild->Bildgworld));
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(g.bild->Bildgworld));
    for (SInt32 y = 0; y < h; ++y) {
        ASSERT_EQ(std::memcmp(p.data() + kopf.size() + std::size_t(y) * w, pixel.data() + std::size_t(y) * zeile,
                              std::size_t(w)),
                  0)
            << "opj_decompress, row " << y;
        ASSERT_EQ(std::memcmp(basis + std::size_t(y) * zeilenbytes, pixel.data() + std::size_t(y) * zeile, std::size_t(w)),
                  0)
            << "our reader, row " << y;
    }
}

// The quality setting becomes three quality layers (opj_dump), the
// irreversible transform; the profile, a plain XML box, IPTC and the
// resolution are where exiftool -a -G1 looks for them.
TEST_F(Jpeg2000Reading, QualityLayersAndMetadataBoxesAsOpjDumpAndExiftoolSeeThem) {
    const SInt32 w = 64, h = 48;
    std::vector<UInt8> pixel(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = UInt8(i * 13 + (i >> 6));
    const Bytes profil = pvtest::Profil("Layer test profile");
    const std::string xml = "<?xml version=\"1.0\"?><note>Layer test</note>";
    std::string iim = {char(0x1C), char(2), char(120), char(0), char(11)};
    iim += "Rate layers";
    const std::string pfad = Pfad("layers.jp2");
    FileSandbox::Write(pfad, "");
    FSSpec spec = FileSandbox::Spec(pfad);
    ASSERT_EQ(Jpeg2000Write(spec, reinterpret_cast<Ptr>(pixel.data()), w * 4, w, h, kJp2LayoutRgb, profil.data(),
                            SInt32(profil.size()), iim.data(), SInt32(iim.size()), xml.data(), SInt32(xml.size()), 300,
                            150, true, 0, 50, nullptr, false),
              noErr);
    std::string dump;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/opj_dump", "-i", pfad}, dump));
    EXPECT_NE(dump.find("numlayers=3"), std::string::npos) << dump.substr(0, 800);
    EXPECT_NE(dump.find("qmfbid=0"), std::string::npos);
    std::string aus;
    ASSERT_TRUE(pvtool::Programm({kExiftool, "-a", "-G1", "-s", pfad}, aus));
    for (const char* zeile : {"[ICC-header]", "[IPTC]          Caption-Abstract                : Rate layers",
                              "[Jpeg2000]      DisplayXResolution              : 118.11",
                              "[Jpeg2000]      CaptureYResolution              : 59.05",
                              "[Jpeg2000]      ColorSpecMethod                 : Restricted ICC",
                              "Layer test profile"})
        EXPECT_NE(aus.find(zeile), std::string::npos) << zeile << "\n" << aus;
    const Bytes datei = pvtool::Lesen(pfad);
    const std::string text(datei.begin(), datei.end());
    EXPECT_NE(text.find("xml <?xml version=\"1.0\"?><note>Layer test</note>"), std::string::npos);
}

// ---- Saving

class Jpeg2000Save : public pvtest::SaveFixture {
protected:
    void SetUp() override {
        pvtest::SaveFixture::SetUp();
        if (!Werkzeuge()) GTEST_SKIP() << "opj_compress, opj_decompress, exiftool or ImageMagick missing";
        Parameterrec& p = *G_origingParameterPtr;
        p.Savejpeg2000askbeforesave = 0;
        p.Savejpeg2000kind = 0;
        p.Savejpeg2000quality = 80;
        p.Savejpeg2000maxfilesize = 0;
    }
    void TearDown() override {
        for (Bildrec* b : metadaten_) Exitiptchdl(b->Iptcdaten);
        pvtest::SaveFixture::TearDown();
    }
    // The pattern of Bild as 8-bit RGBA, opaque.
    static pvtest::Rgbabild Muster(SInt32 w, SInt32 h) {
        pvtest::Rgbabild b{w, h, {}};
        const std::string rgb = pvtest::Musterrgb(0, 0, w, h);
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            b.rgba.insert(b.rgba.end(), {UInt8(rgb[i]), UInt8(rgb[i + 1]), UInt8(rgb[i + 2]), 255});
        return b;
    }
    // Notes 32 asked for since the last Clear.
    int Notizen() const { return notes_.Count(32); }
    pv::browser::detail::ScopedNoteLog notes_;
    std::vector<Bildrec*> metadaten_;
};

// Lossless files decode in opj_decompress to exactly the image's pixels:
// RGB, RGBA with its alpha channel as opacity, grey palettes in either
// direction (the samples follow the palette), and a 1-bit image, which gets
// the note and is written as RGB.
TEST_F(Jpeg2000Save, LosslessFilesDecodeExactlyInOpjDecompress) {
    const SInt32 w = 45, h = 29;
    {
        SCOPED_TRACE("RGB");
        Bildrec* b = Bild(w, h, FourCC("jp2 "));
        ASSERT_TRUE(Speichern(b, "rgb.jp2"));
        EXPECT_EQ(pvtest::Abweichung(OpjRgba(Pfad("rgb.jp2"), w, h, 3, 8), Muster(w, h)), 0);
        EXPECT_TRUE(Reste().empty());
        Gelesen g;
        Lesen(g, Pfad("rgb.jp2"));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Rgba(), Muster(w, h)), 0);
    }
    {
        SCOPED_TRACE("RGBA");
        Bildrec* b = Bild(w, h, FourCC("jp2 "));
        ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, w, h, 8, nullptr), 0);
        pvtest::Rgbabild erwartet = Muster(w, h);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                // The channel's black is opaque; the save carries it into byte 0.
                const UInt8 deckung = UInt8((x * 11 + y * 5) & 0xFF);
                pvtest::Rohwertsetzen(b->Alphagworld, x, y, 255u - deckung);
                erwartet.rgba[(std::size_t(y) * w + x) * 4 + 3] = deckung;
            }
        ASSERT_TRUE(Speichern(b, "rgba.jp2"));
        EXPECT_EQ(pvtest::Abweichung(OpjRgba(Pfad("rgba.jp2"), w, h, 4, 8), erwartet), 0);
        Gelesen g;
        Lesen(g, Pfad("rgba.jp2"));
        ASSERT_TRUE(g.ok);
        ASSERT_NE(g.bild->Alphagworld, nullptr);
        EXPECT_EQ(pvtest::Abweichung(g.Rgba(), erwartet), 0);
    }
    for (bool absteigend : {false, true}) {
        SCOPED_TRACE(absteigend ? "grey, descending palette" : "grey, ascending palette");
        Bildrec* b = Bild(w, h, FourCC("jp2 "), 8);
        Graustufenpalettesetzen(b->Bildpalette, 8, absteigend);
        pvtest::Rgbabild erwartet{w, h, {}};
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const UInt8 g = UInt8(absteigend ? 255 - ((x + y) & 0xFF) : (x + y) & 0xFF);
                erwartet.rgba.insert(erwartet.rgba.end(), {g, g, g, 255});
            }
        notes_.Clear();
        ASSERT_TRUE(Speichern(b, "grey.jp2"));
        EXPECT_EQ(Notizen(), 0);
        EXPECT_EQ(pvtest::Abweichung(OpjRgba(Pfad("grey.jp2"), w, h, 1, 8), erwartet), 0);
    }
    {
        SCOPED_TRACE("1 bit");
        Bildrec* b = Bild(w, h, FourCC("jp2 "), 1);
        b->Bildpalette[0] = pvtest::Rgb8(255, 255, 255);
        b->Bildpalette[1] = pvtest::Rgb8(0, 0, 0);
        PrvDisposeGWorld(&b->Bildgworld);
        PrvDisposeCTab(&b->Bildfarbtabelle);
        ASSERT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, 1), 0);
        ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 1, b->Bildfarbtabelle), 0);
        pvtest::Rgbabild erwartet{w, h, {}};
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const bool schwarz = (x / 3 + y) % 2 == 1;
                pvtest::Rohwertsetzen(b->Bildgworld, x, y, schwarz ? 1 : 0);
                const UInt8 v = schwarz ? 0 : 255;
                erwartet.rgba.insert(erwartet.rgba.end(), {v, v, v, 255});
            }
        notes_.Clear();
        ASSERT_TRUE(Speichern(b, "bits.jp2"));
        EXPECT_EQ(Notizen(), 1) << "the note on converted colours";
        EXPECT_EQ(pvtest::Abweichung(OpjRgba(Pfad("bits.jp2"), w, h, 3, 8), erwartet), 0);
    }
}

// A saved file opens again through the central open routine, also under a
// long name outside ASCII.
TEST_F(Jpeg2000Save, SavedFileOpensThroughTheOpenRoutine) {
    Bildrec* b = Bild(33, 21, FourCC("jp2 "));
    std::string name = "Hafen am Morgen – Ölgemälde, Größe";
    while (name.size() < 200) name += " Üb€r";
    name += ".jp2";
    ASSERT_TRUE(Speichern(b, name));
    ASSERT_TRUE(std::filesystem::exists(Pfad(name)));
    Bildrec* geladen = nullptr;
    ASSERT_TRUE(Bildladen(1, geladen, true, Spec(name), false, 1, false, false, 0, 0, false, nullptr, nullptr));
    ASSERT_NE(geladen, nullptr);
    EXPECT_EQ(geladen->Formatcode, FourCC("jp2 "));
    pvtest::Rgbabild gelesen{geladen->Bildbreite, geladen->Bildhoehe, pvtest::Rgbapixel(geladen)};
    EXPECT_EQ(pvtest::Abweichung(gelesen, Muster(33, 21)), 0);
    Fensterinhaltloeschen(geladen);
}

// A write that fails on the way keeps the file it was to replace and
// leaves nothing else behind.
TEST_F(Jpeg2000Save, FailedWriteKeepsTheOldFileAndLeavesNothing) {
    Bildrec* b = Bild(60, 40, FourCC("jp2 "));
    FileSandbox::Write(Pfad("keep.jp2"), "old contents");
    pv::files::InjectWriteFailureAfter(200);
    pvtest::Messages m;
    EXPECT_FALSE(Speichern(b, "keep.jp2"));
    EXPECT_FALSE(Speichern(b, "new.jp2"));
    pv::files::ClearWriteFailureInjection();
    EXPECT_FALSE(m.Text().empty());
    EXPECT_EQ(FileSandbox::Read(Pfad("keep.jp2")), "old contents");
    EXPECT_FALSE(std::filesystem::exists(Pfad("new.jp2")));
    EXPECT_TRUE(Reste().empty());
}

// Profile, IPTC, XMP and resolution reach the file where exiftool finds
// them, and come back when the file is opened.
TEST_F(Jpeg2000Save, MetadataRoundTrips) {
    const std::string profil = Pfad("test.icc");
    const Bytes profilbytes = pvtest::Profil("Pixvane JPEG 2000 test profile");
    pvtool::Schreiben(profil, profilbytes);
    Bildrec* b = Bild(40, 30, FourCC("jp2 "));
    metadaten_.push_back(b);
    b->Aufloesungx = 300;
    b->Aufloesungy = 150;
    b->Farbprofilaktiv = true;
    b->Farbprofilspec = FileSandbox::Spec(profil);
    std::string iim;
    const std::vector<std::pair<int, std::string>> felder = {
        {120, "Harbour at dawn"}, {25, "alpha"}, {80, "A. Photographer"}};
    for (const auto& [nummer, text] : felder) {
        iim += {char(0x1C), char(2), char(nummer), char(text.size() >> 8), char(text.size() & 0xFF)};
        iim += text;
    }
    PVANPAAuswerten(reinterpret_cast<const UInt8*>(iim.data()), SInt32(iim.size()), b->Iptcdaten);
    ASSERT_NE(b->Iptcdaten, nullptr);
    ASSERT_TRUE(Speichern(b, "meta.jp2"));
    const std::string datei = Pfad("meta.jp2");

    std::string icc;
    pvtool::Programm({kExiftool, "-b", "-ICC_Profile", datei}, icc);
    EXPECT_TRUE(Bytes(icc.begin(), icc.end()) == profilbytes) << "profile bytes differ";
    // One exiftool run: the values one a line, in the order asked.
    std::string aus;
    pvtool::Programm({kExiftool, "-s3", "-n", "-IPTC:Caption-Abstract", "-IPTC:By-line", "-XMP:Description",
                      "-DisplayXResolution", "-CaptureYResolution", "-DisplayXResolutionUnit", datei},
                     aus);
    std::vector<std::string> werte;
    for (std::size_t p = 0, n; p < aus.size(); p = n + 1) {
        n = aus.find('\n', p);
        if (n == std::string::npos) n = aus.size();
        werte.push_back(aus.substr(p, n - p));
    }
    ASSERT_EQ(werte.size(), 6u) << aus;
    EXPECT_EQ(werte[0], "Harbour at dawn");
    EXPECT_EQ(werte[1], "A. Photographer");
    EXPECT_EQ(werte[2], "Harbour at dawn");
    // Pixels per centimetre (exiftool names the exponent 2 a unit).
    EXPECT_NEAR(std::stod(werte[3]), 300 / 2.54, 0.001);
    EXPECT_NEAR(std::stod(werte[4]), 150 / 2.54, 0.001);
    EXPECT_EQ(werte[5], "2");
    EXPECT_EQ(pvtest::Abweichung(OpjRgba(datei, 40, 30, 3, 8), Muster(40, 30)), 0);

    Gelesen g;
    Lesen(g, datei);
    ASSERT_TRUE(g.ok) << g.meldung;
    EXPECT_NEAR(g.bild->Aufloesungx, 300, 1e-6);
    EXPECT_NEAR(g.bild->Aufloesungy, 150, 1e-6);
    ASSERT_TRUE(g.bild->Farbprofilaktiv);
    std::string gespeichert;
    ASSERT_EQ(pv::files::SpecToPath(g.bild->Farbprofilspec, gespeichert), noErr);
    EXPECT_TRUE(pvtool::Lesen(gespeichert) == profilbytes);
    ASSERT_NE(g.bild->Xmphdl, nullptr);
    const std::string paket(*g.bild->Xmphdl, std::size_t(GetHandleSize(g.bild->Xmphdl)));
    EXPECT_NE(paket.find("Harbour at dawn"), std::string::npos) << paket;
    ASSERT_NE(g.bild->Iptcdaten, nullptr);
    Handle block = Iptcrecorderzeugen(g.bild->Iptcdaten);
    ASSERT_NE(block, nullptr);
    const std::string zurueck(*block, std::size_t(GetHandleSize(block)));
    DisposeHandle(block);
    EXPECT_NE(zurueck.find("Harbour at dawn"), std::string::npos);
    EXPECT_NE(zurueck.find("A. Photographer"), std::string::npos);
}

// The three rate settings: lossless; by quality (a lower quality gives a
// smaller file, both decode close to the image); by maximum file size (the
// file is no larger than the limit).
TEST_F(Jpeg2000Save, RateSettingsGiveLosslessQualityAndSizeLimitedFiles) {
    // A photograph-like picture: smooth shapes with a little noise.
    const SInt32 w = 160, h = 120;
    Bildrec* b = Bild(w, h, FourCC("jp2 "));
    pvtest::Rgbabild muster{w, h, {}};
    UInt32 zufall = 12345;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            UInt8 kanal[3];
            for (int c = 0; c < 3; ++c) {
                zufall = zufall * 1103515245 + 12345;
                const double v = 128 + 90 * std::sin(x / (9.0 + c * 4)) * std::cos(y / (13.0 + c)) +
                                 double((zufall >> 16) % 13) - 6;
                kanal[c] = UInt8(std::clamp(v, 0.0, 255.0));
            }
            pvtest::Rohwertsetzen(b->Bildgworld, x, y, UInt32(kanal[0]) << 16 | UInt32(kanal[1]) << 8 | kanal[2]);
            muster.rgba.insert(muster.rgba.end(), {kanal[0], kanal[1], kanal[2], 255});
        }
    Parameterrec& p = *G_origingParameterPtr;
    ASSERT_TRUE(Speichern(b, "lossless.jp2"));
    EXPECT_EQ(pvtest::Abweichung(OpjRgba(Pfad("lossless.jp2"), w, h, 3, 8), muster), 0);
    const auto groesse = [&](const std::string& n) { return std::filesystem::file_size(Pfad(n)); };

    p.Savejpeg2000kind = 1;
    auto mittel = [&](const pvtest::Rgbabild& a) {
        double s = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i) s += std::abs(int(a.rgba[i]) - int(muster.rgba[i]));
        return a.rgba.size() == muster.rgba.size() ? s / double(a.rgba.size()) : 1e9;
    };
    p.Savejpeg2000quality = 90;
    ASSERT_TRUE(Speichern(b, "q90.jp2"));
    p.Savejpeg2000quality = 20;
    ASSERT_TRUE(Speichern(b, "q20.jp2"));
    EXPECT_LT(groesse("q20.jp2"), groesse("q90.jp2"));
    EXPECT_LT(groesse("q90.jp2"), groesse("lossless.jp2"));
    const double fehler90 = mittel(OpjRgba(Pfad("q90.jp2"), w, h, 3, 8));
    const double fehler20 = mittel(OpjRgba(Pfad("q20.jp2"), w, h, 3, 8));
    EXPECT_LT(fehler90, 2.0);
    EXPECT_LT(fehler90, fehler20);
    EXPECT_LT(fehler20, 40.0);

    p.Savejpeg2000kind = 2;
    for (SInt32 kilobytes : {4, 12}) {
        SCOPED_TRACE(kilobytes);
        p.Savejpeg2000maxfilesize = kilobytes;
        const std::string n = "max" + std::to_string(kilobytes) + ".jp2";
        ASSERT_TRUE(Speichern(b, n));
        EXPECT_LE(groesse(n), std::uintmax_t(kilobytes) * 1024);
        EXPECT_GT(groesse(n), std::uintmax_t(kilobytes) * 1024 / 2) << "the limit is used, not wasted";
        EXPECT_LT(mittel(OpjRgba(Pfad(n), w, h, 3, 8)), 60.0);
    }
    // A limit the metadata alone exceeds fails and leaves nothing.
    metadaten_.push_back(b);
    Handle xmp = NewHandle(20000);
    std::memset(*xmp, ' ', 20000);
    const std::string kopf = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>";
    std::memcpy(*xmp, kopf.data(), kopf.size());
    b->Xmphdl = xmp;
    p.Savejpeg2000maxfilesize = 10;
    pvtest::Messages m;
    EXPECT_FALSE(Speichern(b, "toosmall.jp2"));
    EXPECT_FALSE(std::filesystem::exists(Pfad("toosmall.jp2")));
    EXPECT_TRUE(Reste().empty());
    EXPECT_FALSE(m.Text().empty());
}

}  // namespace
