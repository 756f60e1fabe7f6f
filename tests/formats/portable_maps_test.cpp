// The portable maps: files ImageMagick writes in every variant (text and
// binary, 8 and 16 bits, PAM tuple types, PFM) decode as ImageMagick decodes
// them; the header and sample rules on hand-made files; what the writer
// makes, byte for byte where the layout is fixed and as ImageMagick and our
// reader decode it otherwise; and the FaceSaver portraits of pgmtofs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/UnixFormats.h"
#include "prefs/SettingsRecords.h"
#include "raster_test_support.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"

namespace {

using namespace pvraster;
using pvtool::kConvert;

// The second byte picks the reader: '7' goes to the PAM reader, 'F' or 'f' to the PFM reader. The
// rest, including data shorter than two bytes or without a leading 'P', falls through to the plain
// reader, which has to refuse foreign data itself. The cancel flag is dropped, so callers see
// success or failure alone.
bool Pnmlesen(Bildrec* b, Ptr p, SInt32 n) {
    bool abgebrochen = false;
    if (n >= 2 && p[0] == 'P' && p[1] == '7') return Pamauspacken(b, p, n, 1, nullptr, abgebrochen);
    if (n >= 2 && p[0] == 'P' && (p[1] == 'F' || p[1] == 'f')) return Pfmauspacken(b, p, n, 1, nullptr, abgebrochen);
    return Pbmpgmppmauspacken(b, p, n, 1, nullptr, abgebrochen);
}

class PortableMaps : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests of this fixture may
    // call kConvert without asking again.
    void SetUp() override {
        if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    }
    // GoogleTest builds a new fixture object for every test, so file names such as quelle.ppm can
    // recur without clashing.
    pvtest::TempDir ordner_;
};

TEST_F(PortableMaps, ImageMagickFilesDecodeLikeImageMagick) {
    struct Variante {
        const char* name;
        // Placed between source and target on the command line, so the options act on the picture
        // already read.
        std::vector<std::string> argumente;
        const char* magic;
        // Expected depth of the decoded picture: 1 for black and white, 8 for plain grey, 32 for
        // colour and also for grey with alpha.
        SInt32 tiefe;
        // Largest deviation from ImageMagick's decoding. The 16-bit rows allow 1, since reducing
        // samples to 8 bits may truncate or round.
        int toleranz;
    };
    const Variante varianten[] = {
        {"p6.ppm", {}, "P6", 32, 0},
        {"p3.ppm", {"-compress", "none"}, "P3", 32, 0},
        {"p5.pgm", {"-colorspace", "gray"}, "P5", 8, 0},
        {"p2.pgm", {"-colorspace", "gray", "-compress", "none"}, "P2", 8, 0},
        {"p4.pbm", {"-monochrome"}, "P4", 1, 0},
        {"p1.pbm", {"-monochrome", "-compress", "none"}, "P1", 1, 0},
        {"p6-16.ppm", {"-depth", "16"}, "P6", 32, 1},
        {"p5-16.pgm", {"-colorspace", "gray", "-depth", "16"}, "P5", 8, 1},
        {"p3-16.ppm", {"-depth", "16", "-compress", "none"}, "P3", 32, 1},
        {"rgb.pam", {}, "P7", 32, 0},
        {"rgba.pam", {"-alpha", "set", "-channel", "A", "-fx", "(i*7+j*3)%256/255", "+channel"}, "P7", 32, 0},
        {"grey.pam", {"-colorspace", "gray"}, "P7", 8, 0},
        {"greyalpha.pam", {"-colorspace", "gray", "-alpha", "set", "-channel", "A", "-fx", "i/60", "+channel"}, "P7", 32, 0},
        {"rgba16.pam", {"-depth", "16", "-alpha", "set"}, "P7", 32, 1},
    };
    const fs::path quelle = ordner_.Path() / "quelle.ppm";
    // A width of 61 is no multiple of 8, so a packed P4 row takes 8 bytes and leaves 3 padding
    // bits that must not turn into pixels. The alpha ramp i/60 likewise counts on this width to
    // end at full opacity.
    pvtool::Schreiben(quelle, Testppm(61, 9));
    // The 16-bit variants come from 16-bit samples whose two bytes differ
    // (one byte repeated would read alike in either byte order).
    const fs::path quelle16 = ordner_.Path() / "quelle16.ppm";
    {
        const std::string kopf = "P6\n61 9\n65535\n";
        Bytes b(kopf.begin(), kopf.end());
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 61; ++x)
                for (int c = 0; c < 3; ++c) {
                    // At x = 1, y = 0, c = 0 this gives 1031, stored as the bytes 4 and 7; read in
                    // the wrong order they would make 1796.
                    const unsigned v = unsigned(x * 1031 + y * 7919 + c * 40503) & 0xFFFF;
                    // The high byte goes first, as the binary maps demand once the maximum exceeds
                    // 255.
                    b.push_back(UInt8(v >> 8));
                    b.push_back(UInt8(v));
                }
        pvtool::Schreiben(quelle16, b);
    }
    for (const Variante& v : varianten) {
        SCOPED_TRACE(v.name);
        const fs::path ziel = ordner_.Path() / v.name;
        // The name selects the source: a new row must have "16" in its name to be made from the
        // 16-bit samples.
        const bool sechzehn = std::string(v.name).find("16") != std::string::npos;
        std::vector<std::string> a = {kConvert, (sechzehn ? quelle16 : quelle).string()};
        a.insert(a.end(), v.argumente.begin(), v.argumente.end());
        a.push_back(ziel.string());
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        const Bytes datei = pvtool::Lesen(ziel);
        // Proves that the options produced the intended variant; otherwise a binary file in place
        // of a text one could pass unnoticed.
        ASSERT_EQ(std::string(datei.begin(), datei.begin() + 2), v.magic);
        Gelesen g(datei, Pnmlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, v.tiefe);
        // The reference is ImageMagick's reading of the same file, not the source picture, so
        // losses from going grey or monochrome do not count against the reader.
        EXPECT_LE(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(ziel, ordner_.Path())), v.toleranz);
    }
    // Black-and-white tuples as netpbm writes them: one sample each, 1 white.
    if (!pvtool::Vorhanden("/usr/bin/pamtopam")) return;
    const fs::path pbm = ordner_.Path() / "bw.pbm", pam = ordner_.Path() / "bw.pam";
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, quelle.string(), "-monochrome", pbm.string()}));
    // pamtopam reads standard input, hence the shell. The path arrives as $0 instead of being
    // pasted into the command, so special characters in it need no escaping.
    ASSERT_TRUE(pvtool::Ausfuehren({"/bin/sh", "-c", "/usr/bin/pamtopam < \"$0\"", pbm.string()}, pam.string()));
    Gelesen g(pvtool::Lesen(pam), Pnmlesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildtiefe, 1);
    // PBM writes black as 1 and PAM writes white as 1. Comparing against the PBM shows an inverted
    // picture if the reader treats both alike.
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(pbm, ordner_.Path())), 0);
}

TEST_F(PortableMaps, FloatMapsOfImageMagickAndNetpbmOpenWithTheirPixels) {
    // Black and white among the pixels: the stretch from the smallest to
    // the largest value then gives back the 8-bit picture exactly.
    Bytes ppm = Testppm(40, 7);
    // Counted back from the end: the last 40 * 7 * 3 = 840 bytes are samples, so the header need
    // not be parsed.
    const std::size_t kopf = ppm.size() - 40 * 7 * 3;
    std::memset(&ppm[kopf], 0, 3);
    std::memset(&ppm[kopf + 3], 255, 3);
    const fs::path quelle = ordner_.Path() / "quelle.ppm";
    pvtool::Schreiben(quelle, ppm);
    // The expected pixels come from our own P6 reader, which the variants test compares with
    // ImageMagick.
    const pvtest::Rgbabild erwartet = Gelesen(ppm, Pnmlesen).Bild();
    const fs::path gross = ordner_.Path() / "gross.pfm", klein = ordner_.Path() / "klein.pfm";
    // The same picture in both byte orders; the reader has to tell them apart by the sign of the
    // scale in the header.
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, quelle.string(), "-endian", "MSB", gross.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, quelle.string(), "-endian", "LSB", klein.string()}));
    std::vector<fs::path> dateien = {gross, klein};
    if (pvtool::Vorhanden("/usr/bin/pamtopfm")) {
        const fs::path netpbm = ordner_.Path() / "netpbm.pfm";
        ASSERT_TRUE(Werkzeug({"/usr/bin/pamtopfm"}, quelle, netpbm));
        dateien.push_back(netpbm);
    }
    for (const fs::path& f : dateien) {
        SCOPED_TRACE(f.filename().string());
        Gelesen g(pvtool::Lesen(f), Pnmlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC(".PFM"));
        // PFM stores its rows from bottom to top, so a deviation of 0 also requires the reader to
        // turn them over.
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet), 0);
    }
}

// Hand-made files and the pixels they give (grey or index values row after
// row, or RGBA for colour).
TEST(PortableMapRules, HeadersAndSamplesReadAsTheFormatSays) {
    // Builds a 2 x 1 file. The sign of skala and the flag intel are not tied together, so the
    // caller must pair them: "-1.0" with true, "1.0" with false.
    auto pfm = [](const char* magic, const char* skala, std::vector<float> werte, bool intel) {
        Bytes b = Text(std::string(magic) + "\n2 1\n" + skala + "\n");
        for (float f : werte) {
            UInt8 w[4];
            std::memcpy(w, &f, 4);
            // The bytes in memory are taken to be little-endian, as on a little-endian host, and
            // are reversed for the other order: 2.0f goes from 00 00 00 40 to 40 00 00 00.
            if (!intel) std::swap(w[0], w[3]), std::swap(w[1], w[2]);
            b.insert(b.end(), w, w + 4);
        }
        return b;
    };
    struct Fall {
        const char* name;
        Bytes datei;
        SInt32 breite, hoehe;
        std::vector<int> werte;  // indexes (depths up to 8) or R, G, B, A per pixel
    };
    Bytes p4 = Text("P4\n10 2\n");
    // Ten pixels take two bytes per row. FF C0 starts with ten set bits; 80 40 gives 1, eight
    // zeros and 1, with the last six bits as padding.
    p4.insert(p4.end(), {0xFF, 0xC0, 0x80, 0x40});
    Bytes p5_256 = Text("P5 2 1 256\n");
    // A maximum of 256 already needs two bytes per sample. 256 becomes 255, and 128 * 255 / 256 =
    // 127.5 is cut to 127.
    p5_256.insert(p5_256.end(), {0x01, 0x00, 0x00, 0x80});
    Bytes p5_100 = Text("P5 2 1 100\n");
    // Samples are scaled to the full range: 100 becomes 255, and 50 * 255 / 100 = 127.5 is cut to
    // 127.
    p5_100.insert(p5_100.end(), {100, 50});
    Bytes crlf = Text("P5\r\n2 1\r\n255\r\n");
    // The samples are themselves LF and CR. A reader that skipped all white space after the header
    // would swallow them, and one that took the CR alone as separator would give 10, 10.
    crlf.insert(crlf.end(), {10, 13});
    Bytes pam = Text("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
    pam.insert(pam.end(), {10, 20, 30, 40});
    Bytes pambw = Text("P7\nWIDTH 3\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n");
    // Sample 1 is white here while index 1 is black in the decoded picture, so 0, 1, 0 must come
    // out as 1, 0, 1.
    pambw.insert(pambw.end(), {0, 1, 0});
    // In the float rows the smallest value maps to 0 and the largest to 255. Constant data has no
    // span to divide by, and 0.5 is expected as 128.
    const Fall faelle[] = {
        {"P4 width 10", p4, 10, 2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"P5 maxval 256", p5_256, 2, 1, {255, 127}},
        {"P5 maxval 100", p5_100, 2, 1, {255, 127}},
        {"P5 CR LF header", crlf, 2, 1, {10, 13}},
        {"P2 comment between numbers", Text("P2 2 1 255 12 # note\n34\n"), 2, 1, {12, 34}},
        {"P1 without separators", Text("P1\n4 1\n0110"), 4, 1, {0, 1, 1, 0}},
        {"P6 header on one line", Text("P6 1 1 255\n\x01\x02\x03"), 1, 1, {1, 2, 3, 255}},
        {"PAM RGB_ALPHA", pam, 1, 1, {10, 20, 30, 40}},
        {"PAM BLACKANDWHITE samples", pambw, 3, 1, {1, 0, 1}},
        {"PFM grey stretched", pfm("Pf", "1.0", {0.0f, 2.0f}, false), 2, 1, {0, 255}},
        {"PFM little-endian", pfm("Pf", "-1.0", {2.0f, 0.0f}, true), 2, 1, {255, 0}},
        {"PFM constant data", pfm("Pf", "1.0", {0.5f, 0.5f}, false), 2, 1, {128, 128}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Gelesen g(f.datei, Pnmlesen);
        ASSERT_TRUE(g.ok);
        ASSERT_EQ(g.bild->Bildbreite, f.breite);
        ASSERT_EQ(g.bild->Bildhoehe, f.hoehe);
        std::vector<int> werte;
        pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
            // A negative index marks a pixel without a palette entry; it adds four numbers to the
            // list instead of one.
            if (p.index >= 0) werte.push_back(p.index);
            else werte.insert(werte.end(), {p.rot, p.gruen, p.blau, p.deckung});
        });
        EXPECT_EQ(werte, f.werte);
    }
}

TEST(PortableMapRules, CommentsNotesAndRefusals) {
    {
        Gelesen g(Text("P2\n# first\n# second\n2 1 # not kept\n255\n1 2\n"), Pnmlesen);
        ASSERT_TRUE(g.ok);
        // The space after # stays, the two lines are joined by a CR, and the remark behind the
        // dimensions is dropped.
        EXPECT_EQ(pvtest::Kommentar(g.bild), " first\r second");
        EXPECT_FALSE(g.bild->Lesernotizanstehend);
    }
    {
        Gelesen g(Text("P2 1 1 1000 1000\n"), Pnmlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_TRUE(g.bild->Lesernotizanstehend);  // samples reduced to 8 bits
    }
    // In turn: a PAM header without tuple type or samples, a width of 0, an unknown digit, a
    // comment ahead of the magic, a float map of width 0, and a wrong first letter.
    for (const char* fremd : {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n", "P5 0 1 255\n", "P9 1 1 255\n",
                              "# P5 1 1 255\n", "PF\n0 1\n1.0\n", "Q5 1 1 255\n"}) {
        SCOPED_TRACE(fremd);
        EXPECT_FALSE(Gelesen(Text(fremd), Pnmlesen).ok);
    }
}

// Rows wider than 32,767 pixels decode to their last pixel.
TEST(PortableMapRules, RowsWiderThan32767PixelsDecode) {
    const int breite = 40000;
    Bytes p5 = Text("P5 40000 1 255\n"), p6 = Text("P6 40000 1 255\n"),
          pam = Text("P7\nWIDTH 40000\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n");
    for (int x = 0; x < breite; ++x) {
        p5.push_back(UInt8(x));
        pam.push_back(UInt8(x));
        // Green holds the high byte of the column because the low byte cannot reveal a wrap:
        // columns 39999 and 39999 - 32768 = 7231 both end in 63, but their high bytes are 156 and
        // 28.
        p6.insert(p6.end(), {UInt8(x), UInt8(x >> 8), 7});
    }
    for (const Bytes* datei : {&p5, &p6, &pam}) {
        Gelesen g(*datei, Pnmlesen);
        ASSERT_TRUE(g.ok);
        // Stays -1 if the last column is never visited, which matches neither expected value, 63
        // or 156.
        int letzter = -1;
        pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32 x, SInt32, const pvtest::Bildpunkt& p) {
            if (x == breite - 1) letzter = p.index >= 0 ? p.index : p.gruen;
        });
        EXPECT_EQ(letzter, datei == &p6 ? ((breite - 1) >> 8) & 255 : (breite - 1) & 255);
    }
}

class PortableMapWriter : public pvtest::WriterTest {
protected:
    // The writer takes no argument for form or comment; it follows these global settings. Call
    // this before Schreiben, or the previous choice stays in force.
    void Form(bool binaer, bool kommentar) {
        Speicherwortsetzen(*G_saveprefsptr, kSpPnmmethode, binaer ? 1 : 0);
        Speicherwortsetzen(*G_saveprefsptr, kSpPnmflag, kommentar ? 1 : 0);
    }
    // art is 0 for bitmap, 1 for grey and 2 for colour. A failed write is recorded with EXPECT,
    // since ASSERT cannot be used in a function that returns a value.
    Bytes Schreiben(Bildrec* b, SInt32 art, const std::string& name) {
        EXPECT_TRUE(Pbmpgmppmeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 1, art, nullptr));
        return pvtool::Lesen(Pfad(name));
    }
    // The settings are global and would outlive the test, so both go back to 0 before the base
    // fixture is taken down.
    void TearDown() override {
        Form(false, false);
        WriterTest::TearDown();
    }
};

TEST_F(PortableMapWriter, TextLayoutIsFixed) {
    Form(false, false);
    Bildrec* grau = Behalten(pvtest::Testbild(3, 1, 32, [](SInt32 x, SInt32) {
        const UInt32 g = x == 0 ? 0 : (x == 1 ? 5 : 255);
        return g << 16 | g << 8 | g;
    }));
    // Text samples are padded to three characters and separated by one space, so 0 appears as two
    // spaces and a digit.
    EXPECT_EQ(Schreiben(grau, 1, "g.pgm"), Text("P2\n3 1\n255\n  0   5 255\n"));
    Bildrec* farbe = Behalten(pvtest::Testbild(2, 1, 32, [](SInt32 x, SInt32) { return x ? 0x00FF00u : 0xFF0000u; }));
    EXPECT_EQ(Schreiben(farbe, 2, "f.ppm"), Text("P3\n2 1\n255\n255   0   0   0 255   0\n"));
    Form(false, true);
    // With comments switched on but none stored in the picture, the writer still puts out a line,
    // "#.".
    EXPECT_EQ(Schreiben(farbe, 2, "leer.ppm"), Text("P3\n#.\n2 1\n255\n255   0   0   0 255   0\n"));
    const char text[] = "a\rb";
    // Three bytes, without the terminating zero of the array: the size of the handle is the length
    // of the comment.
    farbe->Kommentarhdl = NewHandle(3);
    std::memcpy(*farbe->Kommentarhdl, text, 3);
    // Every CR starts a new # line, the reverse of the reader, which joins such lines with a CR.
    EXPECT_EQ(Schreiben(farbe, 2, "k.ppm"), Text("P3\n#a\n#b\n2 1\n255\n255   0   0   0 255   0\n"));
    Form(true, false);
    Bildrec* bits = Behalten(pvtest::Testbild(10, 2, 1, [](SInt32 x, SInt32 y) { return UInt32((x + y) & 1); }));
    const Bytes pbm = Schreiben(bits, 0, "b.pbm");
    // Ten pixels pack into 2 bytes per row, so two rows give 4 bytes after the header. The size is
    // checked here, not the bits.
    EXPECT_EQ(pbm.size(), std::string("P4\n10 2\n").size() + 4);
}

// Every kind in both forms, from colour, grey and black-and-white images:
// ImageMagick and our reader see the picture written.
TEST_F(PortableMapWriter, EveryFormRoundTripsExactly) {
    // Asked here and not in the fixture, because the text layout test runs without ImageMagick.
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir ordner;
    Bildrec* farbe = Behalten(pvtest::Testbild(37, 5, 32, [](SInt32 x, SInt32 y) {
        return UInt32((x * 53 + y) & 255) << 16 | UInt32((x * 11) & 255) << 8 | UInt32((y * 90 + x) & 255);
    }));
    Bildrec* grau = Behalten(pvtest::Testbild(37, 5, 32, [](SInt32 x, SInt32 y) {
        const UInt32 g = (x * 7 + y * 31) & 255;
        return g << 16 | g << 8 | g;
    }));
    Bildrec* bits = Behalten(pvtest::Testbild(37, 5, 1, [](SInt32 x, SInt32 y) { return UInt32((x * y + x) % 3 == 0); },
                                              true));
    for (bool binaer : {false, true}) {
        Form(binaer, false);
        for (SInt32 art : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(art) + (binaer ? " binary" : " text"));
            // Each kind gets a source it can hold without loss, which is why a deviation of 0 can
            // be demanded.
            Bildrec* quelle = art == 0 ? bits : (art == 1 ? grau : farbe);
            const std::string name = "rund" + std::to_string(art) + (binaer ? "b" : "t") + ".pnm";
            const Bytes datei = Schreiben(quelle, art, name);
            // The magic digit is 1 to 3 for text and 3 more for binary: binary colour gives '1' +
            // 2 + 3 = '6'.
            ASSERT_EQ(datei[1], '1' + art + (binaer ? 3 : 0));
            pvtest::Rgbabild erwartet;
            // Taken from the picture in memory, so an error shared by our writer and reader cannot
            // hide.
            erwartet.breite = 37, erwartet.hoehe = 5, erwartet.rgba = pvtest::Rgbapixel(quelle);
            EXPECT_EQ(pvtest::Abweichung(pvtest::ImageMagickRgba(Pfad(name), ordner.Path()), erwartet), 0);
            EXPECT_EQ(pvtest::Abweichung(Gelesen(datei, Pnmlesen).Bild(), erwartet), 0);
        }
    }
}

TEST(FaceSaver, PortraitsOfPgmtofsOpenWithTheirPixels) {
    if (!pvtool::Vorhanden("/usr/bin/pgmtofs")) GTEST_SKIP() << "netpbm is not installed";
    pvtest::TempDir ordner;
    Bytes pgm = Text("P5 23 17 255\n");
    // 37 is odd, so the first 256 steps already run through all 256 grey values; the portrait has
    // 23 * 17 = 391 pixels.
    for (int i = 0; i < 23 * 17; ++i) pgm.push_back(UInt8(i * 37));
    const fs::path quelle = ordner.Path() / "q.pgm", fs_ = ordner.Path() / "q.fs";
    pvtool::Schreiben(quelle, pgm);
    ASSERT_TRUE(Werkzeug({"/usr/bin/pgmtofs"}, quelle, fs_));
    // Fits the five-argument reader to the three-argument form that Gelesen calls.
    const Leser leser = [](Bildrec* b, Ptr p, SInt32 n) { return bool(Facesaverauspacken(b, p, n, 1, nullptr)); };
    Gelesen g(pvtool::Lesen(fs_), leser);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC("FaSa"));
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), Gelesen(pgm, Pnmlesen).Bild()), 0);
    // The header text of the portrait is kept as the comment; this line of it gives width, height
    // and bits per pixel.
    EXPECT_NE(pvtest::Kommentar(g.bild).find("PicData: 23 17 8"), std::string::npos);
    EXPECT_FALSE(Gelesen(Text("FirstName: x\n"), leser).ok);  // 200 bytes or less
}

}  // namespace
