// The Unix and workstation formats: SGI written and judged by ImageMagick
// and netpbm, with the run-length packing of the rows; CVP planes; X
// bitmaps, X pixmaps and X window dumps read like netpbm and ImageMagick
// read them and written so that both read them back exactly; Utah RLE
// files of netpbm and by hand; PM in both byte orders; TBC+ frames; C
// source images written and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/UnixWriters.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/writer_fixture.h"
#include "unix_formats_support.h"

namespace {

using pvunix::Bytes;
using pvunix::Gelesen;
namespace fs = std::filesystem;

// The netpbm programs the fixture's tests start, as absolute paths. A test that uses a further
// program needs it listed here, or it fails instead of being skipped where that program is not
// installed.
const char* const kNetpbm[] = {"/usr/bin/sgitopnm", "/usr/bin/xbmtopbm", "/usr/bin/pbmtoxbm", "/usr/bin/xpmtoppm",
                               "/usr/bin/ppmtoxpm", "/usr/bin/xwdtopnm", "/usr/bin/pnmtoxwd", "/usr/bin/pnmtorle",
                               "/usr/bin/rletopnm"};

// One missing program is enough for false. All tests of the fixture then skip, including those
// that would get by without that program.
bool Judgesda() {
    if (!pvtool::Vorhanden(pvtool::kConvert)) return false;
    for (const char* p : kNetpbm)
        if (!pvtool::Vorhanden(p)) return false;
    return true;
}

// Fixture for the tests that write files or need the outside programs. Tests on bytes built by
// hand use plain TEST instead, so they also run where ImageMagick and netpbm are not installed.
class UnixFormats : public pvtest::WriterTest {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the base class is not set up and the test body
        // does not run.
        if (!Judgesda()) GTEST_SKIP() << "ImageMagick or netpbm is not installed";
        WriterTest::SetUp();
    }
    fs::path Ordner() const { return box_.Path("work"); }
    // The converter gets the file's path as its last argument; its PAM output is left in the work
    // folder and unpacked from there. If the converter fails, the result is an empty picture.
    pvtest::Rgbabild Netpbm(const char* programm, const std::string& name) {
        return pvunix::Netpbm({programm}, Pfad(name), Ordner());
    }
    pvtest::Rgbabild Magick(const std::string& name) { return pvtest::ImageMagickRgba(Pfad(name), Ordner()); }
    // A file made by a tool writing to its standard output.
    Bytes Werkzeug(std::vector<std::string> argumente, const std::string& name) {
        // An EXPECT because gtest's fatal assertions need a function returning void. After a
        // failed tool the file is still read, and the failure stays recorded under the file's
        // name.
        EXPECT_TRUE(pvtool::Ausfuehren(argumente, Pfad(name))) << name;
        return pvtool::Lesen(Pfad(name));
    }
    // Puts the program in front and the output path at the end, so callers pass just the
    // operations. ImageMagick takes the output format from the name's extension: "im8.xwd" gives a
    // window dump, "q7.ppm" a PPM.
    Bytes Magickdatei(std::vector<std::string> argumente, const std::string& name) {
        argumente.insert(argumente.begin(), pvtool::kConvert);
        argumente.push_back(Pfad(name));
        EXPECT_TRUE(pvtool::Ausfuehren(argumente)) << name;
        return pvtool::Lesen(Pfad(name));
    }
};

// The test pattern, a pure function of depth and position, so the expected picture can be computed
// again without reading the record. The first nine pixels of a row are alike at the indexed depths
// and in the red byte at 32 bits, and the rest vary, which gives run-length packers both repeats
// and literals.
UInt32 Wert(int tiefe, SInt32 x, SInt32 y) {
    // Five bits each for red, green and blue with the top bit 0. At x 1, y 1 the components are 4,
    // 5 and 7, which gives 4096 + 160 + 7 = 4263.
    if (tiefe == 16) return UInt32((x * 3 + y) & 31) << 10 | UInt32((y * 5) & 31) << 5 | UInt32((x * 7) & 31);
    // Top byte, red, green, blue from high to low. At x 1, y 1 that is 11, 40, 60 and 18, or
    // 0x0B283C12. Green depends on y alone, so it is one long run in each row.
    if (tiefe == 32)
        return UInt32((x * 11) & 255) << 24 | UInt32(x < 9 ? 40 : (x * 40 + y) & 255) << 16 |
               UInt32((y * 60) & 255) << 8 | UInt32((x * y * 13 + 5) & 255);
    // The modulus keeps the index inside the palette: at x 10, y 1 the sum is 73, which stays 73
    // at depth 8 and becomes 9 at depth 4.
    return x < 9 ? UInt32(y) % (1u << tiefe) : UInt32(x * 7 + y * 3) % (1u << tiefe);
}

// Holds just for a record that was filled with Wert at the same depth and size, because the pixels
// are computed anew from Wert. The record is passed along for the conversion to RGBA.
pvtest::Rgbabild Erwartet(const Bildrec* b, int tiefe, SInt32 w, SInt32 h, bool alpha = false) {
    return {w, h, pvtest::Erwartetrgba(b, tiefe, w, h, [&](SInt32 x, SInt32 y) { return Wert(tiefe, x, y); }, alpha)};
}

// ---- SGI

TEST_F(UnixFormats, SgiFilesOfEveryMethodDecodeExactlyInImageMagickAndNetpbm) {
    // The method decides two things that are checked in the header below: even methods pack the
    // rows and odd ones store them plainly, and methods 1 and 2 write one channel while 3 and 4
    // write three, or four with alpha.
    struct Fall {
        SInt32 methode;
        SInt16 tiefe;
        bool alpha;
    };
    const Fall faelle[] = {{1, 8, false}, {2, 8, false}, {3, 32, false}, {4, 32, false}, {4, 32, true}, {4, 4, false},
                           {3, 16, false}};
    for (const Fall& f : faelle) {
        const std::string name = "m" + std::to_string(f.methode) + "-" + std::to_string(f.tiefe) + (f.alpha ? "a" : "") + ".sgi";
        SCOPED_TRACE(name);
        // The writer takes the method from the global parameters and not from an argument, so it
        // has to be set before each call.
        G_origingParameterPtr->Savesgimethod = f.methode;
        Bildrec* b = Behalten(pvtest::Testbild(37, 9, f.tiefe, [&](SInt32 x, SInt32 y) { return Wert(f.tiefe, x, y); },
                                               false, f.alpha));
        // A one-channel file carries no palette, so a decoder sees the indexes as grey levels.
        // With a grey palette the record's own colours are the same levels and can be compared.
        if (f.tiefe == 8) Graustufenpalettesetzen(b->Bildpalette, 8, false);
        // The plane holds the inverse of the opacity. At x 2 the pixel's top byte is 22 and the
        // plane gets 233, which again means an opacity of 22, so both places agree.
        if (f.alpha) {
            // The alpha channel holds 255 minus byte 0 of the pixels.
            pvtest::Pixelfuellen(b->Alphagworld, 37, 9, [](SInt32 x, SInt32) { return UInt32(255 - ((x * 11) & 255)); });
        }
        ASSERT_TRUE(Sgieinpacken(b, b->Bildgworld, 37, 9, Spec(name), 1, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        // Fatal, because the header bytes are indexed next; 512 is the size of the SGI header, and
        // pixel data must follow it.
        ASSERT_GT(datei.size(), 512u);
        // Byte 2 tells the storage: 1 for run-length packed rows, 0 for plain ones.
        EXPECT_EQ(datei[2], f.methode % 2 == 0 ? 1 : 0);
        // The low byte of the channel count, a 16-bit number stored high byte first.
        EXPECT_EQ(datei[11], f.methode <= 2 ? 1 : (f.alpha ? 4 : 3));
        const pvtest::Rgbabild soll = Erwartet(b, f.tiefe, 37, 9, f.alpha);
        EXPECT_EQ(pvtest::Abweichung(Magick(name), soll, f.alpha), 0);
        if (!f.alpha) EXPECT_EQ(pvtest::Abweichung(Netpbm("/usr/bin/sgitopnm", name), soll, false), 0);
        bool abgebrochen = false;
        // The same bytes go through our own reader, so writer and reader are checked against the
        // expected picture and not merely against each other.
        Gelesen g(datei, [&](Bildrec* r, Ptr p, SInt32 l) {
            return Sgiauspacken(r, p, l, Str255(name), 1, nullptr, abgebrochen);
        });
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), soll, f.alpha), 0);
    }
}

// The rows 1 2 3 3 3 3 and 5 6 pack as 130 1 2, 4 3, 0 and 129 5, 129 6, 0.
TEST_F(UnixFormats, SgiRowsPackIntoLiteralAndRepeatRuns) {
    G_origingParameterPtr->Savesgimethod = 2;
    const UInt8 zeile1[] = {1, 2, 3, 3, 3, 3};
    Bildrec* b = Behalten(pvtest::Testbild(6, 1, 8, [&](SInt32 x, SInt32) { return UInt32(zeile1[x]); }));
    Graustufenpalettesetzen(b->Bildpalette, 8, false);
    ASSERT_TRUE(Sgieinpacken(b, b->Bildgworld, 6, 1, Spec("a.sgi"), 1, nullptr));
    const Bytes a = pvtool::Lesen(Pfad("a.sgi"));
    // The header, then for the single row of the single channel a 4-byte start and a 4-byte
    // length, then the six packed bytes.
    ASSERT_EQ(a.size(), 512u + 8 + 6);
    // A count byte with the high bit set announces literals: 130 is 128 + 2, so 1 and 2 follow.
    // Without that bit the next byte is repeated, here 3 four times. The 0 ends the row.
    EXPECT_EQ(Bytes(a.begin() + 520, a.end()), (Bytes{130, 1, 2, 4, 3, 0}));
    // Start and length are stored high byte first, so the low byte of 520, which is 8, is the last
    // of its four bytes.
    EXPECT_EQ(a[515], 520 & 255);  // the row's start
    EXPECT_EQ(a[519], 6);          // and length
    Bildrec* c = Behalten(pvtest::Testbild(2, 1, 8, [](SInt32 x, SInt32) { return UInt32(5 + x); }));
    Graustufenpalettesetzen(c->Bildpalette, 8, false);
    ASSERT_TRUE(Sgieinpacken(c, c->Bildgworld, 2, 1, Spec("c.sgi"), 1, nullptr));
    const Bytes d = pvtool::Lesen(Pfad("c.sgi"));
    // Two different values at the end of a row come out as two literals of one byte each, not as
    // one literal of two, so this row takes five bytes.
    EXPECT_EQ(Bytes(d.begin() + 520, d.end()), (Bytes{129, 5, 129, 6, 0}));
}

// ---- CVP

TEST(CvpReader, PlanesFillRedGreenAndBlueAsFarAsTheDataReaches) {
    // A plane has 512 * 512 = 262144 bytes. These data fill red with 200 and leave 37856 bytes of
    // 100 for green, which is 73 full rows and 480 pixels of row 73. Nothing is left for blue, so
    // blue reads as 0.
    Bytes d(300000);
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = UInt8(i < 262144 ? 200 : 100);
    Gelesen g(d, [](Bildrec* b, Ptr p, SInt32 l) { return Cvpauspacken(b, p, l, Str255("bild.cvp"), 1, nullptr); });
    ASSERT_TRUE(g.ok);
    const auto rgba = g.Bild().rgba;
    auto pixel = [&](int x, int y) { return &rgba[std::size_t(4 * (y * 512 + x))]; };
    EXPECT_EQ(pixel(0, 0)[0], 200);
    EXPECT_EQ(pixel(0, 0)[1], 100);
    EXPECT_EQ(pixel(0, 0)[2], 0);
    EXPECT_EQ(pixel(511, 511)[0], 200);
    EXPECT_EQ(pixel(511, 511)[1], 0);  // green reaches row 73
    EXPECT_EQ(pixel(0, 73)[1], 100);
    // The same bytes under another extension are refused, so the file name takes part in
    // recognising the format.
    EXPECT_FALSE(Gelesen(d, [](Bildrec* b, Ptr p, SInt32 l) { return Cvpauspacken(b, p, l, Str255("bild.raw"), 1, nullptr); }).ok);
}

// ---- X bitmaps

pvunix::Leser Xbmleser() {
    // Fits the reader to the signature that Gelesen calls. The cancel flag lives inside the lambda
    // and is dropped, so a test sees just the returned result.
    return [](Bildrec* b, Ptr p, SInt32 l) {
        bool abgebrochen = false;
        return Xbmauspacken(b, p, l, 1, nullptr, abgebrochen);
    };
}

// First files of netpbm through our reader, then our files through both outside decoders and back
// through our reader. The pixels are compared as RGBA, so the order of black and white in a
// palette does not matter to the comparison.
TEST_F(UnixFormats, XBitmapsOfNetpbmReadAndOursWriteInBothLayouts) {
    Magickdatei({"rose:", "-resize", "20x11!", "-monochrome"}, "quelle.pbm");
    const pvtest::Rgbabild quelle = Magick("quelle.pbm");
    for (const char* variante : {"", "-x10"}) {
        SCOPED_TRACE(variante);
        std::vector<std::string> argumente = {"/usr/bin/pbmtoxbm"};
        // Without this test the default layout would hand the program an empty argument ahead of
        // the file name.
        if (*variante) argumente.push_back(variante);
        argumente.push_back(Pfad("quelle.pbm"));
        Gelesen g(Werkzeug(argumente, "netpbm.xbm"), Xbmleser());
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 1);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), quelle), 0);
    }
    // Ours, widths with an odd and an even number of bytes a row.
    for (SInt32 methode : {1, 0})
        for (SInt32 breite : {20, 12, 9}) {
            const std::string name = "b" + std::to_string(breite) + "m" + std::to_string(methode) + ".xbm";
            SCOPED_TRACE(name);
            // Method 1 writes the bits as an array of char, 0 as an array of short. A width of 20
            // needs three bytes a row, which two shorts hold with a byte to spare; 12 and 9 need
            // two bytes, exactly one short.
            G_origingParameterPtr->Savexbmmethod = methode;
            // The format has no palette, and a set bit means black. Both palette orders must lead
            // to the right colours, so the writer cannot copy the indexes blindly.
            for (bool weisszuerst : {true, false}) {
                auto wert = [](SInt32 x, SInt32 y) { return UInt32((x * 3 + y * y) % 5 < 2); };
                Bildrec* b = Behalten(pvtest::Testbild(breite, 7, 1, wert, weisszuerst));
                ASSERT_TRUE(Xbmeinpacken(b, b->Bildgworld, breite, 7, Spec(name), 1, nullptr));
                const pvtest::Rgbabild soll = {breite, 7, pvtest::Erwartetrgba(b, 1, breite, 7, wert, false)};
                EXPECT_EQ(pvtest::Abweichung(Netpbm("/usr/bin/xbmtopbm", name), soll), 0);
                EXPECT_EQ(pvtest::Abweichung(Magick(name), soll), 0);
                Gelesen g(pvtool::Lesen(Pfad(name)), Xbmleser());
                ASSERT_TRUE(g.ok);
                EXPECT_EQ(pvtest::Abweichung(g.Bild(), soll), 0);
            }
            // Both passes of the loop write to the same name, so this is the file of the last
            // pass. The header and the ending do not depend on the palette order.
            const Bytes text = pvtool::Lesen(Pfad(name));
            const std::string s(text.begin(), text.end());
            // Searching backwards from position 0 finds the text only at the very start, so the
            // file must begin with this line. The identifier is the file name without its
            // four-character extension, as in b20m1_xbm_width.
            EXPECT_EQ(s.rfind("#define " + name.substr(0, name.size() - 4) + "_xbm_width " + std::to_string(breite) + "\r\n", 0), 0u);
            EXPECT_NE(s.find(methode ? "static char " : "static short "), std::string::npos);
            EXPECT_EQ(s.substr(s.size() - 4), "};\r\n");
        }
}

// The lowest bit is the leftmost pixel, so 0x0801 sets pixels 0 and 11. Hotspot lines and a
// comment ahead of the defines are passed over.
TEST(XbmReader, HeadersWithCommentsAndHotspotsAreReadAndOthersRefused) {
    const std::string gut = "/* made by hand */\n#define t_width 12\n#define t_height 2\n#define t_x_hot 1\n"
                            "static short t_bits[] = { 0x0801, 0x0fff };\n";
    Gelesen g(Bytes(gut.begin(), gut.end()), Xbmleser());
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 12);
    const auto rgba = g.Bild().rgba;
    // 0x0801: pixel 0 and pixel 11 black.
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[4], 255);
    EXPECT_EQ(rgba[4 * 11], 0);
    // The first pixel of the second row, taken from 0x0fff. It is black because each 12-pixel row
    // uses up one whole short.
    EXPECT_EQ(rgba[4 * 12], 0);
    // Refused in turn: a width of 0, a foreign line ahead of the defines, and a header with no
    // opening brace for the data.
    for (const std::string& schlecht : {std::string("#define t_width 0\n#define t_height 2\n{0x00}"),
                                       std::string("int x;\n#define t_width 8\n#define t_height 2\n{0x00}"),
                                       std::string("#define t_width 8\n#define t_height 2\n")})
        EXPECT_FALSE(Gelesen(Bytes(schlecht.begin(), schlecht.end()), Xbmleser()).ok) << schlecht;
}

// ---- X pixmaps

pvunix::Leser Xpmleser(const char* name = "bild.xpm") {
    // The lambda keeps a copy of the pointer, not of the text, so the name has to outlive the
    // reader; string literals do.
    return [=](Bildrec* b, Ptr p, SInt32 l) { return Xpmauspacken(b, p, l, 1, nullptr, Str255(name)); };
}

TEST_F(UnixFormats, XPixmapsOfNetpbmAndImageMagickReadAsTheyDecodeThem) {
    Magickdatei({"rose:", "-resize", "23x9!", "-colors", "7"}, "q7.ppm");
    Gelesen a(Werkzeug({"/usr/bin/ppmtoxpm", Pfad("q7.ppm")}, "netpbm.xpm"), Xpmleser());
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.bild->Bildtiefe, 8);
    EXPECT_EQ(pvtest::Abweichung(a.Bild(), Magick("q7.ppm")), 0);
    // Transparency and many colours from ImageMagick.
    Gelesen t(Magickdatei({"rose:", "-resize", "16x8!", "-colors", "12", "-alpha", "set", "-channel", "A", "-fx",
                           "i<4?0:1", "+channel"}, "im.xpm"), Xpmleser());
    ASSERT_TRUE(t.ok);
    EXPECT_TRUE(t.bild->Transparenzaktiv);
    // Transparent pixels: the colour does not count.
    pvtest::Rgbabild im = Magick("im.xpm"), unser = t.Bild();
    // Fatal, because the loop below indexes both pictures by the size of one.
    ASSERT_EQ(im.rgba.size(), unser.rgba.size());
    // ImageMagick's alpha decides which pixels are cleared in both pictures. A pixel that it sees
    // as opaque is therefore still compared in its colour, even if our reader took it for
    // transparent.
    for (std::size_t i = 0; i < im.rgba.size(); i += 4)
        if (im.rgba[i + 3] == 0) std::memset(&im.rgba[i], 0, 4), std::memset(&unser.rgba[i], 0, 4);
    EXPECT_EQ(pvtest::Abweichung(pvunix::Deckend(unser), pvunix::Deckend(im), false), 0);
    EXPECT_EQ(unser.rgba[4 * 0 + 0], 0);
    // 300 colours of two characters: 32-bit pixels.
    std::string viele = "/* XPM */\nstatic char *v[] = {\n\"300 1 300 2\",\n";
    // The single pixel row is built in the same loop as the colour table, so pixel i uses colour i
    // and every entry appears in the picture.
    std::string zeile = "\"";
    for (int i = 0; i < 300; ++i) {
        const char* zeichen = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        // The first character runs through 62 signs and the second counts the rounds: 0 is AA, 61
        // is 9A, 62 is AB and 299 is zE. The codes are all different, and none holds a quote or
        // backslash that would upset the C string.
        const std::string code = {zeichen[i % 62], char('A' + i / 62)};
        char farbe[8];
        // Each component repeats after 256 entries, so entry 256 has the colour of entry 0 and
        // there are just 256 different colours. The depth of 32 expected below thus follows from
        // the 300 entries, not from the distinct colours. Six digits and the closing zero fit the
        // eight bytes.
        std::snprintf(farbe, sizeof farbe, "%02X%02X%02X", i & 255, i * 7 & 255, 255 - (i & 255));
        viele += "\"" + code + " c #" + farbe + "\",\n";
        zeile += code;
    }
    viele += zeile + "\"\n};\n";
    pvtool::Schreiben(Pfad("viele.xpm"), Bytes(viele.begin(), viele.end()));
    Gelesen v(Bytes(viele.begin(), viele.end()), Xpmleser());
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.bild->Bildtiefe, 32);
    EXPECT_EQ(pvtest::Abweichung(v.Bild(), Magick("viele.xpm"), false), 0);
}

TEST(XpmReader, ColourValuesNamesAndVariantsAreRead) {
    const std::string text = "/* XPM */\nstatic char *x[] = {\n\"4 1 4 1\",\n\"a c #F00\",\n\"b c #00FF00 s gruen\",\n"
                             "\"c c navy\",\n\"d c #FFFF00000000\",\n\"abcd\"\n};\n";
    Gelesen g(Bytes(text.begin(), text.end()), Xpmleser());
    ASSERT_TRUE(g.ok);
    const RGBColor* p = g.bild->Bildpalette;
    // One hex digit is stretched to the full 16 bits, so F becomes 65535; the last colour gives
    // four digits a component. The symbolic name after the second colour does not disturb its
    // value, and navy is looked up by name as blue 128, or 0x8080.
    EXPECT_EQ(p[0].red, 65535);
    EXPECT_EQ(p[0].green, 0);
    EXPECT_EQ(p[1].green, 65535);
    EXPECT_EQ(p[1].red, 0);
    EXPECT_EQ(p[2].blue, 128 * 257);
    EXPECT_EQ(p[3].red, 65535);
    // The variant without C strings: size and colour lines stand bare after the XPM2 line. The
    // sign # serves both as a pixel code and as the start of a colour value. Pixel 1 of the first
    // row is #, hence white.
    const std::string zwei = "! XPM2\n3 2 2 1\n. c #000000\n# c #FFFFFF\n.#.\n#.#\n";
    Gelesen h(Bytes(zwei.begin(), zwei.end()), Xpmleser());
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.Bild().rgba[4], 255);
    // Valid C text, but without the XPM comment and under a name that does not end in .xpm, so it
    // is refused.
    const std::string fremd = "static char *x[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};";
    EXPECT_FALSE(Gelesen(Bytes(fremd.begin(), fremd.end()), Xpmleser("bild.txt")).ok);
}

TEST_F(UnixFormats, XPixmapsWeWriteDecodeExactlyInNetpbmAndImageMagick) {
    struct Fall {
        SInt16 tiefe;
        UInt32 farben;
        const char* zeichen;
    };
    // The third field is the text that must follow the colour count in the file's first string. Up
    // to 26 colours take one character a pixel and 27 take two, so the first two cases lie on
    // either side of that limit. For 32 bits no count is checked.
    const Fall faelle[] = {{8, 26, " 1\""}, {8, 27, " 2\""}, {2, 4, " 1\""}, {32, 0, nullptr}};
    for (const Fall& f : faelle) {
        const std::string name = "w" + std::to_string(f.tiefe) + "-" + std::to_string(f.farben) + ".xpm";
        SCOPED_TRACE(name);
        // The indexed cases count through the colours without a gap; with 155 pixels each of the
        // 4, 26 or 27 is used. The 32-bit case mixes three reds with five blues, which makes 15
        // colours.
        Bildrec* b = Behalten(pvtest::Testbild(31, 5, f.tiefe, [&](SInt32 x, SInt32 y) {
            return f.tiefe == 32 ? UInt32(x % 3 * 90) << 16 | UInt32(y * 40) : UInt32(x + y * 31) % f.farben;
        }));
        ASSERT_TRUE(Xpmeinpacken(b, b->Bildgworld, 31, 5, Spec(name), 1, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        const std::string s(datei.begin(), datei.end());
        if (f.zeichen) EXPECT_NE(s.find(std::to_string(f.farben) + f.zeichen), std::string::npos);
        const pvtest::Rgbabild soll = {31, 5, pvtest::Erwartetrgba(b, f.tiefe, 31, 5, [&](SInt32 x, SInt32 y) {
            return f.tiefe == 32 ? UInt32(x % 3 * 90) << 16 | UInt32(y * 40) : UInt32(x + y * 31) % f.farben;
        }, false)};
        Gelesen g(datei, Xpmleser());
        ASSERT_TRUE(g.ok);
        // A 32-bit image is reduced to 256 colours first.
        EXPECT_LE(pvtest::Abweichung(g.Bild(), soll, false), f.tiefe == 32 ? 8 : 0);
        // The outside decoders are compared with our reading of the file and not with the source
        // picture. The colour reduction has already happened in the file, so no tolerance is
        // needed here.
        EXPECT_EQ(pvtest::Abweichung(Netpbm("/usr/bin/xpmtoppm", name), g.Bild(), false), 0);
        EXPECT_EQ(pvtest::Abweichung(Magick(name), g.Bild(), false), 0);
    }
}

// ---- X window dumps

pvunix::Leser Xwdleser() {
    return [](Bildrec* b, Ptr p, SInt32 l) {
        bool abgebrochen = false;
        return Xwdauspacken(b, p, l, 1, nullptr, abgebrochen);
    };
}

TEST_F(UnixFormats, WindowDumpsReadAsNetpbmAndImageMagickDecodeThem) {
    Magickdatei({"rose:", "-resize", "40x30!"}, "rose.ppm");
    const pvtest::Rgbabild rose = Magick("rose.ppm");
    Gelesen a(Werkzeug({"/usr/bin/pnmtoxwd", Pfad("rose.ppm")}, "netpbm.xwd"), Xwdleser());
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(pvtest::Abweichung(a.Bild(), rose), 0);
    Gelesen b(Magickdatei({"rose:", "-resize", "40x30!", "-colors", "20", "-type", "palette"}, "im8.xwd"), Xwdleser());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.bild->Bildtiefe, 8);
    // Its 16-bit colour map entries are not multiples of 257.
    EXPECT_LE(pvtest::Abweichung(b.Bild(), Magick("im8.xwd")), 1);
    Gelesen c(Magickdatei({"rose:", "-resize", "40x30!"}, "im24.xwd"), Xwdleser());
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(pvtest::Abweichung(c.Bild(), rose), 0);
    // Rows padded to whole words: 39 pixels of 3 bytes in 120.
    Magickdatei({"rose:", "-resize", "39x30!"}, "rose39.ppm");
    Gelesen gepolstert(Magickdatei({"rose:", "-resize", "39x30!"}, "im24-39.xwd"), Xwdleser());
    ASSERT_TRUE(gepolstert.ok);
    EXPECT_EQ(pvtest::Abweichung(gepolstert.Bild(), Magick("rose39.ppm")), 0);
    // Shorter than the header, or another version: refused.
    Bytes kurz = pvtool::Lesen(Pfad("im8.xwd"));
    // Copied before the next line shortens the other one, so the version test works on a file of
    // full length.
    Bytes version = kurz;
    // The fixed part of a window dump's header is 25 words of four bytes, so 99 bytes are one too
    // few.
    kurz.resize(99);
    EXPECT_FALSE(Gelesen(kurz, Xwdleser()).ok);
    // The low byte of the second header word, the file version, which is 7 in X11 dumps.
    version[7] = 6;
    EXPECT_FALSE(Gelesen(version, Xwdleser()).ok);
    // The rows end early: the rest stays black.
    Bytes ende = pvtool::Lesen(Pfad("netpbm.xwd"));
    // Takes off 1600 bytes, ten rows of 40 pixels at four bytes each. The reader must still accept
    // the file.
    ende.resize(ende.size() - 40 * 4 * 10);
    Gelesen e(ende, Xwdleser());
    ASSERT_TRUE(e.ok);
}

// Dumps of an x86 X server (Xvfb at depths 24 and 16 dumped by xwd, see
// fixtures/images/generate-xwd.sh): the pixels least significant byte
// first. They read as xwdtopnm reads them (16 bits keep 5 bits a component).
TEST_F(UnixFormats, DumpsOfALittleEndianServerReadAsXwdtopnmReadsThem) {
    for (const char* name : {"xvfb-lsb24.xwd", "xvfb-lsb16.xwd"}) {
        SCOPED_TRACE(name);
        const std::string pfad = std::string(PV_FIXTURES_DIR) + "/images/" + name;
        const Bytes datei = pvtool::Lesen(pfad);
        ASSERT_GT(datei.size(), 100u);
        ASSERT_EQ(datei[31], 0) << "byte order least significant first";
        Gelesen g(datei, Xwdleser());
        ASSERT_TRUE(g.ok);
        // Calls the free function because the fixture's own Netpbm looks in the test's folder. The
        // unpacked output goes to the work folder, so nothing is written beside the fixtures.
        const pvtest::Rgbabild netpbm = pvunix::Netpbm({"/usr/bin/xwdtopnm"}, pfad, Ordner());
        // Byte 15 is the low byte of the depth word. At 16 bits the tolerance of 8 is about one
        // step of a five-bit component on the scale to 255; at 24 bits the match must be exact.
        EXPECT_LE(pvtest::Abweichung(g.Bild(), netpbm), datei[15] == 16 ? 8 : 0);
    }
}

TEST_F(UnixFormats, WindowDumpsWeWriteDecodeExactlyInNetpbmAndImageMagick) {
    for (SInt16 tiefe : {1, 2, 4, 8, 16, 32}) {
        const std::string name = "d" + std::to_string(tiefe) + ".xwd";
        SCOPED_TRACE(name);
        Bildrec* b = Behalten(pvtest::Testbild(21, 6, tiefe, [&](SInt32 x, SInt32 y) { return Wert(tiefe, x, y); }));
        ASSERT_TRUE(Xwdeinpacken(b, b->Bildgworld, 21, 6, Spec(name), 1, nullptr));
        const pvtest::Rgbabild soll = Erwartet(b, tiefe, 21, 6);
        EXPECT_EQ(pvtest::Abweichung(Netpbm("/usr/bin/xwdtopnm", name), soll), 0);
        // ImageMagick reads no dumps of 2 bits per pixel.
        if (tiefe != 2) EXPECT_EQ(pvtest::Abweichung(Magick(name), soll), 0);
        Gelesen g(pvtool::Lesen(Pfad(name)), Xwdleser());
        ASSERT_TRUE(g.ok);
        // The reader has no 16-bit result for these files: such a dump comes back with 32 bits a
        // pixel, while the other depths are kept.
        EXPECT_EQ(g.bild->Bildtiefe, tiefe == 16 ? 32 : tiefe);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), soll), 0);
    }
}

// ---- Utah RLE

pvunix::Leser Rleleser() {
    return [](Bildrec* b, Ptr p, SInt32 l) {
        bool abgebrochen = false;
        return Rleauspacken(b, p, l, 1, nullptr, abgebrochen);
    };
}

TEST_F(UnixFormats, UtahRleFilesOfNetpbmDecodeAsRletopnmDecodesThem) {
    Magickdatei({"rose:", "-resize", "33x17!"}, "rose.ppm");
    Magickdatei({"rose:", "-resize", "33x17!", "-colorspace", "gray"}, "grau.pgm");
    for (const char* quelle : {"rose.ppm", "grau.pgm"}) {
        SCOPED_TRACE(quelle);
        const std::string name = std::string(quelle) + ".rle";
        Gelesen g(Werkzeug({"/usr/bin/pnmtorle", Pfad(quelle)}, name), Rleleser());
        ASSERT_TRUE(g.ok);
        // The name's first letter tells the cases apart: the colour file has three channels and
        // reads at 32 bits, the grey one has a single channel and reads at 8.
        EXPECT_EQ(g.bild->Bildtiefe, quelle[0] == 'r' ? 32 : 8);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Magick(quelle)), 0);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Netpbm("/usr/bin/rletopnm", name)), 0);
    }
}

// Colour-mapped files, made to the format: one channel through a
// three-channel map (the map is the palette) and three channels each
// through its own map; rletopnm applies the maps the same way.
TEST_F(UnixFormats, ColourMappedUtahRleFilesDecodeAsRletopnmDecodesThem) {
    // Builds a whole file four pixels wide. The 16-bit header numbers have the low byte first, and
    // the channel count is byte 11. Then come three maps of 256 entries, the lines from the bottom
    // up and the end code.
    auto datei = [](UInt8 kanaele, const std::vector<std::vector<Bytes>>& zeilen) {
        Bytes d = {0x52, 0xCC, 0, 0, 0, 0, 4, 0, UInt8(zeilen.size()), 0, 0x02, kanaele, 8, 3, 8, 0};
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 256; ++j) {
                // Three different maps, so that a swapped or skipped map shows in the result. A
                // single-channel pixel of 10 becomes 70, 245, 30; with three channels, 10, 1, 9
                // becomes 70, 254, 27.
                const int v = c == 0 ? (j * 7) & 255 : c == 1 ? 255 - j : (j * 3) & 255;
                // Map entries are 16 bits with the low byte first, and the value sits in the high
                // byte.
                d.insert(d.end(), {0, UInt8(v)});
            }
        for (const auto& zeile : zeilen) {  // from the bottom line up
            for (std::size_t k = 0; k < zeile.size(); ++k) {
                // Selects channel k, which also returns to the left edge, then announces byte
                // data. The count is stored less one, so four pixels are written as 3.
                d.insert(d.end(), {0x02, UInt8(k), 0x05, UInt8(zeile[k].size() - 1)});
                d.insert(d.end(), zeile[k].begin(), zeile[k].end());
                // Byte data must fill whole 16-bit words. Rows of an odd length get a filler byte
                // that is not part of the count.
                if (zeile[k].size() % 2) d.push_back(0);
            }
            d.insert(d.end(), {0x01, 1});
        }
        d.insert(d.end(), {0x07, 0});
        return d;
    };
    const struct {
        const char* name;
        Bytes daten;
    } faelle[] = {
        {"grey-map.rle", datei(1, {{{10, 20, 30, 40}}, {{50, 60, 70, 80}}})},
        {"rgb-map.rle", datei(3, {{{10, 20, 30, 40}, {1, 2, 3, 4}, {9, 8, 7, 6}},
                                  {{50, 60, 70, 80}, {5, 6, 7, 8}, {100, 110, 120, 130}}})},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtool::Schreiben(Pfad(f.name), f.daten);
        Gelesen g(f.daten, Rleleser());
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Netpbm("/usr/bin/rletopnm", f.name)), 0);
    }
}

// A hand-made file: long skip-lines, run data of count 0, byte data of
// count 0 with its filler byte, pixels beyond the width and the end code.
TEST(UtahRleReader, OpcodesAndHeaderRulesFollowTheFormat) {
    Bytes d = {0x52, 0xCC, 0, 0, 0, 0, 4, 0, 4, 0, 0x02, 1, 8, 0, 0, 0};
    // Lines count from the bottom, so skipping two of the four lands on image row 1. The code 0x41
    // is 0x01 with the long-form bit, and its count follows as a 16-bit number. Going to the next
    // line also returns to column 0, where the last run fills four pixels with 55.
    const Bytes ops = {0x41, 0, 2, 0,        // skip 2 lines (long form)
                       0x06, 0, 77, 0,       // run of 1 pixel: 77
                       0x05, 0, 88, 0,       // 1 byte: 88, then filler
                       0x03, 5,              // skip beyond the width
                       0x06, 3, 99, 0,       // run beyond the width: dropped
                       0x01, 1, 0x02, 0,     // next line (the top row), channel 0
                       0x06, 3, 55, 0, 0x07};
    d.insert(d.end(), ops.begin(), ops.end());
    Gelesen g(d, Rleleser());
    ASSERT_TRUE(g.ok);
    const auto rgba = g.Bild().rgba;
    EXPECT_EQ(rgba[4 * 0], 55);           // row 0 is line 3
    EXPECT_EQ(rgba[4 * 4 + 0], 77);       // row 1 is line 2
    EXPECT_EQ(rgba[4 * 5 + 0], 88);
    // Pixel 2 of row 1 was skipped and never written, so it keeps 0.
    EXPECT_EQ(rgba[4 * 6 + 0], 0);
    // Byte 11 is the channel count. The file that was just accepted with one channel is refused
    // with none or two, and below with 16 bits a pixel.
    for (UInt8 kanaele : {0, 2}) {
        Bytes x = d;
        x[11] = kanaele;
        EXPECT_FALSE(Gelesen(x, Rleleser()).ok);
    }
    Bytes bits = d;
    bits[12] = 16;
    EXPECT_FALSE(Gelesen(bits, Rleleser()).ok);
}

// ---- PM

TEST(PmReader, BothByteOrdersAndPlanesGiveTheSamePixels) {
    // Writes the four letters and six header words in the chosen byte order. The picture measures
    // 2 by 3, so one plane has six bytes.
    auto kopf = [](bool gross, SInt32 ebenen, UInt32 form) {
        Bytes d = gross ? Bytes{'V', 'I', 'E', 'W'} : Bytes{'W', 'E', 'I', 'V'};
        for (UInt32 w : {UInt32(ebenen), 2u, 3u, 1u, form, 0u})
            for (int i = 0; i < 4; ++i) d.push_back(UInt8(gross ? w >> (24 - 8 * i) : w >> (8 * i)));
        return d;
    };
    auto leser = [](Bildrec* b, Ptr p, SInt32 l) { return Pmauspacken(b, p, l, 1, nullptr); };
    Bytes gross = kopf(true, 3, 0x8001), klein = kopf(false, 3, 0x8001);
    // The pixel bytes are the same in both files, since the byte order concerns the header words
    // alone. The planes follow one another, so the first pixel takes bytes 0, 6 and 12, with the
    // values 0, 60 and 120.
    for (UInt8 i = 0; i < 18; ++i) gross.push_back(UInt8(i * 10)), klein.push_back(UInt8(i * 10));
    const std::string beschaedigt = pvtest::Message(122, "");
    // Keeps the message's end, from the first blank in its second half, so the test depends
    // neither on the wording nor on what is inserted earlier. The message must have such a blank,
    // because substr throws when find returns npos.
    const std::string schluss = beschaedigt.substr(beschaedigt.find(' ', beschaedigt.size() / 2));
    // Must exist before the readers run, so that it can gather what they report.
    pvtest::Messages ganz;
    Gelesen a(gross, leser), b(klein, leser);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(ganz.Text(), "");  // whole files: nothing reported
    const std::vector<UInt8> rgba = a.Bild().rgba;
    EXPECT_EQ(rgba, b.Bild().rgba);
    EXPECT_EQ(a.bild->Bildtiefe, 32);
    EXPECT_EQ((std::vector<UInt8>(rgba.begin(), rgba.begin() + 3)), (std::vector<UInt8>{0, 60, 120}));
    Bytes grau = kopf(false, 1, 0x8001);
    // One of the plane's six bytes is present.
    grau.push_back(42);  // the rest is missing: 0, and the file is reported damaged
    pvtest::Messages kurz;
    Gelesen c(grau, leser);
    ASSERT_TRUE(c.ok);
    EXPECT_NE(kurz.Text().find(schluss), std::string::npos) << kurz.Text();
    EXPECT_EQ(c.bild->Bildtiefe, 8);
    EXPECT_EQ(c.Bild().rgba[0], 42);
    EXPECT_EQ(c.Bild().rgba[4], 0);
}

// ---- TBC+

TEST(TbcplusReader, FieldsInterleaveAndColoursFollowTheFormulas) {
    // The header gives a width of 4 and 2 rows a field, so the two fields make four image rows.
    // The pixels start at byte 52.
    Bytes d = {'P', '4', '2', '2', 0, 0, 0, 4, 0, 0, 0, 2};
    d.resize(52, 0);
    for (int zeile = 0; zeile < 4; ++zeile)
        for (int paar = 0; paar < 2; ++paar) {
            // The rows have the grey levels 10, 60, 110 and 160, so a level tells which file row
            // an image row came from. Each pair of pixels is stored as Y, Cr, Y, Cb, where 128
            // means no colour.
            const UInt8 y = UInt8(zeile * 50 + 10);
            d.insert(d.end(), {y, UInt8(zeile == 0 ? 255 : 128), y, 128});
        }
    d.resize(d.size() + 4, 0);
    auto leser = [](Bildrec* b, Ptr p, SInt32 l) { return Tbcplusauspacken(b, p, l, Str255("x.tbc"), 1, nullptr); };
    Gelesen g(d, leser);
    ASSERT_TRUE(g.ok);
    const auto rgba = g.Bild().rgba;
    auto zeile = [&](int y) { return &rgba[std::size_t(4 * 4 * y)]; };
    // Cr is 127 above neutral, and 1.402 * 127 is about 178, which is added to the Y of 10.
    EXPECT_EQ(zeile(1)[0], 10 + 178);  // file row 0 (Y 10, Cr 255): image row 1
    EXPECT_EQ(zeile(3)[1], 60);   // file row 1 grey 60: image row 3
    EXPECT_EQ(zeile(0)[2], 110);  // file row 2: image row 0
    EXPECT_EQ(zeile(2)[0], 160);
    // Y 128, Cr 255, Cb 128 gives red 306 (limited) and green 37.
    Bytes e = d;
    // Changes the first pixel pair of file row 0, which is image row 1; hence the offset of four
    // pixels in the checks.
    e[52] = 128, e[53] = 255, e[54] = 128, e[55] = 128;
    Gelesen h(e, leser);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.Bild().rgba[4 * 4 + 0], 255);
    EXPECT_EQ(h.Bild().rgba[4 * 4 + 1], 37);
    // Forty bytes, fewer than the 52 that come before the first pixel.
    Bytes knapp(d.begin(), d.begin() + 2 * 4 * 4 + 8);
    EXPECT_FALSE(Gelesen(knapp, leser).ok);
}

// ---- C source images

pvunix::Leser Csourceleser() {
    return [](Bildrec* b, Ptr p, SInt32 l) { return Csourceauspacken(b, p, l, Str255("bild.c"), 1, nullptr); };
}

TEST_F(UnixFormats, CSourceImagesWeWriteReadBackAndFollowTheLayout) {
    Bildrec* a = Behalten(pvtest::Testbild(1, 1, 32, [](SInt32, SInt32) { return 0x00AB0C01u; }));
    ASSERT_TRUE(Csourceeinpacken(a, a->Bildgworld, 1, 1, Spec("a.c"), 1, nullptr));
    const Bytes ta = pvtool::Lesen(Pfad("a.c"));
    const std::string sa(ta.begin(), ta.end());
    // Without an alpha channel the top byte of the pixel is left out, and red, green and blue
    // follow in this order.
    EXPECT_NE(sa.find("} gimp_image = {\r\n  1, 1, 3, \r\n  0xAB, 0x0C, 0x01\r\n};\r\n"), std::string::npos) << sa;
    EXPECT_NE(sa.find("  unsigned int \t width;\r\n"), std::string::npos);
    EXPECT_NE(sa.find("  unsigned char\t pixel_data[1 * 1 * 3];\r\n"), std::string::npos);

    auto wert = [](SInt32 x, SInt32) { return UInt32(x) * 0x01020304u; };
    Bildrec* b = Behalten(pvtest::Testbild(5, 1, 32, wert, false, true));
    // The plane holds the inverse of the opacity, while the file gets the opacity itself: pixel 3
    // has 150 here and is written as 105, or 0x69, and pixel 4 has 200 and is written as 0x37.
    pvtest::Pixelfuellen(b->Alphagworld, 5, 1, [](SInt32 x, SInt32) { return UInt32(x * 50); });
    ASSERT_TRUE(Csourceeinpacken(b, b->Bildgworld, 5, 1, Spec("b.c"), 1, nullptr));
    const Bytes tb = pvtool::Lesen(Pfad("b.c"));
    const std::string sb(tb.begin(), tb.end());
    // The searched text is 11 characters long, so this is where the first data line starts.
    const std::size_t anfang = sb.find("5, 1, 4, \r\n") + 11;
    const std::size_t zeile2 = sb.find("\r\n", anfang) + 2;
    // Two blanks, twelve values of six characters such as "0x06, ", and the line end. Twelve
    // values are three pixels of four bytes, so pixels 3 and 4 go to the second line.
    EXPECT_EQ(sb.substr(anfang, zeile2 - anfang).size(), 2 + 12 * 6 + 2u);
    EXPECT_EQ(sb.substr(zeile2), "  0x06, 0x09, 0x0C, 0x69, 0x08, 0x0C, 0x10, 0x37\r\n};\r\n");
    // Read back: the same pixels and alpha.
    Gelesen g(tb, Csourceleser());
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 5);
    ASSERT_NE(g.bild->Alphagworld, nullptr);
    // Compares the colours alone; the opacity is checked on the next line for the last pixel,
    // where 255 - 200 gives 55.
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), {5, 1, pvtest::Erwartetrgba(b, 32, 5, 1, wert, false)}, false), 0);
    EXPECT_EQ(g.Bild().rgba[4 * 4 + 3], 255 - 200);

    // A 16-bit image is written as 3 bytes a pixel.
    Bildrec* c = Behalten(pvtest::Testbild(3, 2, 16, [](SInt32 x, SInt32 y) { return Wert(16, x, y); }));
    ASSERT_TRUE(Csourceeinpacken(c, c->Bildgworld, 3, 2, Spec("c.c"), 1, nullptr));
    Gelesen h(pvtool::Lesen(Pfad("c.c")), Csourceleser());
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(pvtest::Abweichung(h.Bild(), Erwartet(c, 16, 3, 2)), 0);
}

TEST(CsourceReader, StringTextDecodesItsEscapes) {
    const std::string text = "static const struct {\n} gimp_image = {\n  2, 2, 3,\n"
                             "  \"\\377\\0ab\" \"cd\"\n"
                             "  \"\\\"\\\\\\n\\101\",\n};\n";
    Gelesen g(Bytes(text.begin(), text.end()), Csourceleser());
    ASSERT_TRUE(g.ok);
    const auto rgba = g.Bild().rgba;
    // Adjoining strings run on as one, so b, c and d form a pixel across two of them. Octal
    // escapes, the quote and the double backslash are decoded, while \n stays as a backslash and
    // an n. The text gives 11 of the 12 bytes, and the last one is 0.
    const std::vector<UInt8> erwartet = {255, 0, 'a', 255, 'b', 'c', 'd', 255, '"', '\\', '\\', 255, 'n', 'A', 0, 255};
    EXPECT_EQ(rgba, erwartet);
    // Refused although the reader is given the name bild.c, so the extension alone does not make a
    // file an image.
    const std::string fremd = "int main() { return 0; }\n";
    EXPECT_FALSE(Gelesen(Bytes(fremd.begin(), fremd.end()), Csourceleser()).ok);
}

}  // namespace
