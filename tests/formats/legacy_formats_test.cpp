// Phone logos, OTA and WAP bitmaps, logo texts, Portfolio screens, the
// legacy PC paint formats, the fixed-layout bitmaps, home-computer screens
// and sprites, MAG and TIM: files of netpbm and ImageMagick (or bytes built
// here where no tool writes the format) decode as those tools decode them,
// what our writers make decodes to the picture written, and the size and
// recognition rules hold on damaged and borderline files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "formats/raster2/DlAnimation.h"
#include "formats/raster2/LegacyWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "raster_test_support.h"
#include "records/Bildrec.h"
#include "support/temp_dir.h"
#include "../foundation/dialog_test_support.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "support/writer_fixture.h"

namespace {

using namespace pvraster;
using pvtool::kConvert;

// Stores the low byte first. The casts keep just the lower 16 bits, so a larger value loses its
// upper part without notice; Altle32 goes through here twice, lower half first, to get the same
// order for 32 bits.
void Altle16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v)), b.push_back(UInt8(v >> 8));
}
// High byte first, for the headers built here that need it (Alias PIX and VBM). 8097 becomes 0x1F
// 0xA1.
void Altbe16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v >> 8)), b.push_back(UInt8(v));
}
void Altle32(Bytes& b, UInt32 v) {
    Altle16(b, v & 0xFFFF), Altle16(b, v >> 16);
}

// A P1 bitmap of `breite` x `hoehe` with a pattern no row repeats.
std::string Altpbm(int breite, int hoehe) {
    // Plain PBM text: the size in decimal, then one digit per pixel, 1 meaning black. The formula
    // has to stay equal to the one in Pbmpunkt, because tests compare files made here with bits
    // and pictures made there.
    std::string s = "P1\n" + std::to_string(breite) + " " + std::to_string(hoehe) + "\n";
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) s += ((x * 7 + y * 3 + x / 5) % 3 == 0) ? "1 " : "0 ";
    return s + "\n";
}

// The 1-bit pixel (x, y) of the same pattern: set is black.
bool Pbmpunkt(int x, int y) {
    // x / 5 is an integer division that shifts the three-pixel rhythm after five columns: in row
    // 0, x = 0 gives 0 (set), x = 1 gives 7 (clear) and x = 5 gives 35 + 1 = 36 (set).
    return (x * 7 + y * 3 + x / 5) % 3 == 0;
}

// For the readers that take an FSSpec instead of a plain name. Just the name is filled in and the
// rest stays zero, so it describes no file on disk and serves where the name alone decides.
FSSpec Namensspec(const char* name) {
    FSSpec s{};
    s.name = Str63(name);
    return s;
}

// The palette index of pixel (x, y) of an indexed record.
int Altindex(const Bildrec* b, SInt32 x, SInt32 y) {
    // -1 is no palette index, so a position the walk never reaches fails a comparison instead of
    // looking like index 0. Each call walks the whole picture, which is fine for a few probes but
    // slow inside a loop over all pixels.
    int wert = -1;
    pvtest::Bildpunktedurchgehen(b, [&](SInt32 px, SInt32 py, const pvtest::Bildpunkt& p) {
        if (px == x && py == y) wert = p.index;
    });
    return wert;
}

// Shared ground of the tests that compare with outside tools. Input files and tool output go to
// ordner_, while results of the writers under test are addressed with Spec and Pfad; keeping the
// two apart matters because the test of failed writes expects the work folder of box_ to be empty.
class LegacyFormats : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        // A skip during SetUp keeps the test body from running, so without ImageMagick the whole
        // fixture is skipped, including tests that check bytes built here and never call the tool.
        if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    }
    fs::path Datei(const std::string& name, const Bytes& inhalt) {
        const fs::path p = ordner_.Path() / name;
        pvtool::Schreiben(p, inhalt);
        return p;
    }
    fs::path Pbmdatei(const std::string& name, int breite, int hoehe) { return Datei(name, Text(Altpbm(breite, hoehe))); }
    // The path may carry a format prefix, as in "otb:" or "art:" plus the file name. ImageMagick
    // then reads the file as that format instead of working it out from the content or the
    // extension.
    pvtest::Rgbabild Magick(const fs::path& p) { return pvtest::ImageMagickRgba(p, ordner_.Path()); }
    // A 1-bit test image with the PBM pattern (index 1 black) or an 8-bit
    // grey wedge.
    Bildrec* Einbitbild(SInt32 breite, SInt32 hoehe) {
        // Index 1 is the black one, as in the PBM digits, so this picture and Pbmdatei of the same
        // size show the same thing.
        return Behalten(pvtest::Testbild(
            breite, hoehe, 1, [](SInt32 x, SInt32 y) { return Pbmpunkt(x, y) ? 1u : 0u; }, true));
    }
    Bildrec* Graubild(SInt32 breite, SInt32 hoehe) {
        // The value wraps at 256: pixel (29, 5) is 261 + 25 = 286, stored as 30.
        Bildrec* b =
            pvtest::Testbild(breite, hoehe, 8, [](SInt32 x, SInt32 y) { return UInt32((x * 9 + y * 5) & 255); });
        // With entry i set to grey i, a pixel's index is also its brightness, so the wedge can be
        // judged by index or by colour.
        for (int i = 0; i < 256; ++i) b->Bildpalette[i] = pvtest::Rgb8(i, i, i);
        return Behalten(b);
    }
    // Puts the record's own pixels into the form that Magick and the readers' results have, so
    // that Abweichung can compare what was handed to a writer with what comes back.
    pvtest::Rgbabild Erwartet(const Bildrec* b) {
        pvtest::Rgbabild e;
        e.breite = b->Bildbreite, e.hoehe = b->Bildhoehe, e.rgba = pvtest::Rgbapixel(b);
        return e;
    }
    pvtest::TempDir ordner_;
};

// Brings the reader into the shape that Gelesen calls: record, data, length. The readers with more
// parameters get theirs from lambdas that fix the name, the probe flag or the file type.
bool Handylesen(Bildrec* b, Ptr p, SInt32 n) {
    return Handyauspacken(b, p, n, 1, nullptr);
}

// ---- Phone logos, OTA, logo texts

TEST_F(LegacyFormats, PhoneLogosOfNetpbmReadAndOursMatchThemByteForByte) {
    if (!pvtool::Vorhanden("/usr/bin/pbmtonokia")) GTEST_SKIP() << "netpbm is not installed";
    const fs::path pbm = Pbmdatei("logo.pbm", 72, 14);
    const pvtest::Rgbabild bild = Magick(pbm);
    for (const char* art : {"NGG", "NOL"}) {
        SCOPED_TRACE(art);
        const fs::path nokia = ordner_.Path() / (std::string("n.") + art);
        // pbmtonokia writes its result to standard output; the second argument names the file that
        // receives it.
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pbmtonokia", "-fmt", art, pbm.string()}, nokia.string()));
        const Bytes theirs = pvtool::Lesen(nokia);
        Gelesen g(theirs, Handylesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), bild), 0);
        const bool nol = std::string(art) == "NOL";
        // The signature decides the code that the record keeps: NOL files give "NOL ", NGG files
        // "NGGC".
        EXPECT_EQ(g.bild->Formatcode, FourCC(nol ? "NOL " : "NGGC"));
        // Written again: the same header, codes and pixel characters.
        const std::string name = std::string("ours.") + art;
        // The format number picks the variant: 50 writes NOL, 49 writes NGG.
        ASSERT_TRUE(Handyeinpacken(g.bild, g.bild->Bildgworld, 72, 14, Spec(name), nol ? 50 : 49, 1, nullptr));
        const Bytes ours = pvtool::Lesen(Pfad(name));
        // The pixels start after 20 bytes in NOL and 16 in NGG and take one character each, so the
        // NGG file has 16 + 72 * 14 = 1024 bytes. The six bytes just before the pixels are left
        // out of the comparison, which checks the part before them and the characters after them.
        const std::size_t kopf = nol ? 14 : 10, pixel = kopf + 6;
        ASSERT_EQ(ours.size(), pixel + 72 * 14);
        EXPECT_EQ(Bytes(ours.begin(), ours.begin() + kopf), Bytes(theirs.begin(), theirs.begin() + kopf));
        EXPECT_EQ(Bytes(ours.begin() + pixel, ours.end()),
                  Bytes(theirs.begin() + pixel, theirs.begin() + pixel + 72 * 14));
    }
    // "NCG" reads like "NGG"; one character short is refused, more are ignored.
    Bytes ncg = Text("NCG");
    // With the signature this makes the 16 bytes in front of the pixels. The 3 and the 2, low byte
    // first, are width and height, so six pixel characters have to follow.
    for (UInt8 b : {0, 1, 0, 3, 0, 2, 0, 1, 0, 1, 0, 0x4A, 0}) ncg.push_back(b);
    const Bytes pixel = Text("101010");
    Bytes voll = ncg;
    voll.insert(voll.end(), pixel.begin(), pixel.end());
    Gelesen g(voll, Handylesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC("NGGC"));
    EXPECT_EQ(Altindex(g.bild, 0, 0), 1);
    EXPECT_EQ(Altindex(g.bild, 1, 0), 0);
    // Five characters for six pixels are refused, whereas the surplus one appended below is
    // ignored, even though it is neither 0 nor 1.
    EXPECT_FALSE(Gelesen(Bytes(voll.begin(), voll.end() - 1), Handylesen).ok);
    voll.push_back('7');
    EXPECT_TRUE(Gelesen(voll, Handylesen).ok);
}

TEST_F(LegacyFormats, ADeepPictureIsDitheredIntoABlackAndWhiteLogoAndOperatorCodesStay) {
    Bildrec* grau = Graubild(30, 10);
    // 262 does not fit into one byte, so it comes back right only if writer and reader agree on
    // both bytes of the field.
    grau->Mobillandcode = 262, grau->Mobilnetzcode = 7;
    ASSERT_TRUE(Handyeinpacken(grau, grau->Bildgworld, 30, 10, Spec("g.nol"), 50, 1, nullptr));
    Gelesen g(pvtool::Lesen(Pfad("g.nol")), Handylesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Mobillandcode, 262);
    EXPECT_EQ(g.bild->Mobilnetzcode, 7);
    // The indexes are 0 or 1, so the sum counts the black pixels of row 5. The wedge runs there
    // from 25 up to 250 and starts again near black; a row that came out all white or all black
    // would mean the greys were lost.
    int schwarz = 0;
    for (SInt32 x = 0; x < 30; ++x) schwarz += Altindex(g.bild, x, 5);
    EXPECT_GT(schwarz, 0);
    EXPECT_LT(schwarz, 30);
}

TEST_F(LegacyFormats, OtaBitmapsMatchImageMagickBothWays) {
    // The name travels with the data because this reader goes by the extension: the bytes accepted
    // as o.ota are refused below as o.otb.
    auto lesen = [](const char* name) {
        return [name](Bildrec* b, Ptr p, SInt32 n) { return Otaauspacken(b, p, n, Namensspec(name), 1, nullptr); };
    };
    // Two header forms: four bytes with one byte per dimension, or six bytes starting with 0x10
    // and two bytes per dimension, high byte first. A width of 256 needs the second form and is
    // stored as 1, 0.
    for (auto [breite, hoehe, kopf] : {std::tuple{72, 28, 4}, std::tuple{256, 8, 6}}) {
        SCOPED_TRACE(breite);
        Bytes datei;
        if (kopf == 6)
            datei = {0x10, UInt8(breite >> 8), UInt8(breite), UInt8(hoehe >> 8), UInt8(hoehe), 1};
        else
            datei = {0, UInt8(breite), UInt8(hoehe), 1};
        for (int i = 0; i < breite * hoehe; i += 8) {
            UInt8 b = 0;
            // The leftmost pixel ends up in the top bit. The index runs on across row ends, which
            // changes nothing here, since both widths are multiples of 8 and the rows end on byte
            // borders anyway.
            for (int k = 0; k < 8; ++k) b = UInt8(b << 1 | (Pbmpunkt((i + k) % breite, (i + k) / breite) ? 1 : 0));
            datei.push_back(b);
        }
        const fs::path ota = Datei("o.ota", datei);
        ASSERT_EQ(datei.size(), std::size_t(kopf + breite * hoehe / 8));
        Gelesen g(datei, lesen("o.ota"));
        ASSERT_TRUE(g.ok);
        // Two references: ImageMagick's reading of the same bytes shows that the file was built
        // properly, and the PBM shows that the picture is the intended one and not a shared
        // misreading.
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Magick("otb:" + ota.string())), 0);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Magick(Pbmdatei("o.pbm", breite, hoehe))), 0);
        EXPECT_FALSE(Gelesen(datei, lesen("o.otb")).ok);
        // The length has to match exactly; one byte too many is refused, unlike in the phone
        // logos.
        datei.push_back(0);
        EXPECT_FALSE(Gelesen(datei, lesen("o.ota")).ok);
    }
    // Of a width that is no multiple of 8, ImageMagick starts every row on a
    // new byte; the length tells those files from a running bit stream, and
    // both give the picture. One byte more than either is still refused.
    {
        const fs::path pbm = Pbmdatei("p.pbm", 37, 23);
        const fs::path otb = ordner_.Path() / "p.ota";
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, pbm.string(), "otb:" + otb.string()}));
        Bytes gepolstert = pvtool::Lesen(otb);
        // 37 pixels need 5 bytes when a row starts on a new byte, which makes 4 + 115 = 119 bytes.
        // The running stream built below has 851 bits, so 107 bytes after the same header, 111 in
        // all. The two lengths differ, and so the reader can tell the layouts apart.
        ASSERT_EQ(gepolstert.size(), 4u + 5u * 23u);
        Gelesen g(gepolstert, lesen("p.ota"));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Magick(pbm)), 0);
        Bytes strom(gepolstert.begin(), gepolstert.begin() + 4);
        for (int i = 0; i < 37 * 23; i += 8) {
            UInt8 b = 0;
            for (int k = 0; k < 8; ++k) {
                const int n = i + k;
                // The last byte starts at pixel 848 and holds three pixels; the test against 37 *
                // 23 fills its other five bits with zeros instead of asking for pixels past the
                // end.
                b = UInt8(b << 1 | (n < 37 * 23 && Pbmpunkt(n % 37, n / 37) ? 1 : 0));
            }
            strom.push_back(b);
        }
        Gelesen s(strom, lesen("p.ota"));
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(pvtest::Abweichung(s.Bild(), Magick(pbm)), 0);
        gepolstert.push_back(0);
        EXPECT_FALSE(Gelesen(gepolstert, lesen("p.ota")).ok);
    }
    // Ours, read by ImageMagick.
    Bildrec* quelle = Einbitbild(80, 20);
    ASSERT_TRUE(Otaeinpacken(quelle->Bildgworld, 80, 20, Spec("ours.ota"), 1, nullptr));
    // 80 * 20 / 8 = 200 bytes of pixels; the total shows that the writer took the four-byte header
    // for this size.
    EXPECT_EQ(pvtool::Lesen(Pfad("ours.ota")).size(), 4u + 200u);
    EXPECT_EQ(pvtest::Abweichung(Magick("otb:" + Pfad("ours.ota")), Erwartet(quelle)), 0);
}

TEST_F(LegacyFormats, LogoTextsReadTheirRowsAndTheWriterMakesOneBitFirst) {
    auto lesen = [](const char* name, bool probe) {
        return [name, probe](Bildrec* b, Ptr p, SInt32 n) {
            return Logoauspacken(b, p, n, Str255(name), probe, 1, nullptr);
        };
    };
    // The file is text, two hex digits per byte: 00, width 0x48 = 72, height 0x0E = 14, and 01.
    // The 14 rows of 9 bytes add 252 digits to these 8, hence 260.
    std::string text = "00480E01";
    // The first byte of a row is F0 and the others are 0A, so pixels 0 to 3 are set, 4 to 11 are
    // clear and 12 is set. The digits come in both letter cases on purpose: the reader has to take
    // either.
    for (int i = 0; i < 126; ++i) text += (i % 9 == 0) ? "f0" : "0A";
    ASSERT_EQ(text.size(), 260u);
    Gelesen g(Text(text), lesen("phone.txt", false));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 72);
    EXPECT_EQ(g.bild->Bildhoehe, 14);
    EXPECT_EQ(Altindex(g.bild, 0, 0), 1);
    EXPECT_EQ(Altindex(g.bild, 4, 0), 0);
    EXPECT_EQ(Altindex(g.bild, 12, 0), 1);
    // While probing, the name must fit as well: the bytes read above as phone.txt are refused
    // under that name once the probe flag is set, and accepted as phone.logo.
    EXPECT_FALSE(Gelesen(Text(text), lesen("phone.txt", true)).ok);
    EXPECT_TRUE(Gelesen(Text(text), lesen("phone.logo", true)).ok);
    EXPECT_FALSE(Gelesen(Text(text + "00"), lesen("phone.logo", false)).ok);

    // An 8-bit picture is written as 1 bit and reads back; one too large
    // for two digits is shrunk to fit.
    Bildrec* grau = Graubild(20, 10);
    ASSERT_TRUE(Logoeinpacken(grau->Bildgworld, 20, 10, Spec("g.logo"), 1, nullptr));
    const Bytes geschrieben = pvtool::Lesen(Pfad("g.logo"));
    // 20 is 0x14 and 10 is 0x0A. A row of 20 pixels takes 3 bytes, which is 6 digits, so the file
    // has 8 + 60 characters.
    EXPECT_EQ(std::string(geschrieben.begin(), geschrieben.begin() + 8), "00140A01");
    EXPECT_EQ(geschrieben.size(), 8u + 10 * 3 * 2);
    EXPECT_TRUE(Gelesen(geschrieben, lesen("g.logo", true)).ok);
    Bildrec* eins = Einbitbild(24, 5);
    ASSERT_TRUE(Logoeinpacken(eins->Bildgworld, 24, 5, Spec("e.logo"), 1, nullptr));
    Gelesen e(pvtool::Lesen(Pfad("e.logo")), lesen("e.logo", true));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(pvtest::Abweichung(e.Bild(), Erwartet(eins)), 0);
    Bildrec* gross = Graubild(300, 100);
    ASSERT_TRUE(Logoeinpacken(gross->Bildgworld, 300, 100, Spec("big.logo"), 1, nullptr));
    const Bytes gross8 = pvtool::Lesen(Pfad("big.logo"));
    ASSERT_GE(gross8.size(), 8u);
    // 300 is more than two hex digits can hold. The width drops to 255 (FF) and the height follows
    // in proportion: 100 * 255 / 300 = 85 (55).
    EXPECT_EQ(std::string(gross8.begin(), gross8.begin() + 8), "00FF5501");
}

TEST_F(LegacyFormats, APhoneFormatWriteThatFailsLeavesNoFile) {
    Bildrec* b = Einbitbild(72, 14);
    // One entry per writer, all fed the same 1-bit picture, so that they pass through the same
    // check. A new phone format belongs in this list too. The lambdas hold b by reference and must
    // not outlive the test.
    const std::vector<std::pair<const char*, std::function<bool(const FSSpec&)>>> schreiber = {
        {"a.ngg", [&](const FSSpec& z) { return Handyeinpacken(b, b->Bildgworld, 72, 14, z, 49, 1, nullptr); }},
        {"a.nol", [&](const FSSpec& z) { return Handyeinpacken(b, b->Bildgworld, 72, 14, z, 50, 1, nullptr); }},
        {"a.ota", [&](const FSSpec& z) { return Otaeinpacken(b->Bildgworld, 72, 14, z, 1, nullptr); }},
        {"a.logo", [&](const FSSpec& z) { return Logoeinpacken(b->Bildgworld, 72, 14, z, 1, nullptr); }},
        {"a.wbmp", [&](const FSSpec& z) { return Wbmpeinpacken(b->Bildgworld, 72, 14, z, 1); }},
        {"a.pgc", [&](const FSSpec& z) { return Pgceinpacken(b->Bildgworld, z, 1); }},
        {"a.t2b", [&](const FSSpec& z) { return T2beinpacken(b, b->Bildgworld, 72, 14, z, 1, nullptr); }},
    };
    testing::internal::CaptureStderr();
    for (const auto& [name, schreiben] : schreiber) {
        SCOPED_TRACE(name);
        // Armed anew for each writer and cleared before the folder is listed, so that no failure
        // is carried over to the next one. The writer has to report the failure and also remove
        // what it had begun to write.
        pv::files::InjectWriteFailureAfter(7);
        EXPECT_FALSE(schreiben(Spec(name)));
        pv::files::ClearWriteFailureInjection();
        EXPECT_TRUE(pvtest::FileSandbox::List(box_.Path("work")).empty());
    }
    testing::internal::GetCapturedStderr();
}

// ---- WAP bitmaps and Portfolio screens

TEST_F(LegacyFormats, WapBitmapsMatchNetpbmAndImageMagickBothWays) {
    if (!pvtool::AlleVorhanden({"/usr/bin/pbmtowbmp", "/usr/bin/wbmptopbm"})) GTEST_SKIP() << "netpbm is not installed";
    const fs::path pbm = Pbmdatei("w.pbm", 200, 9);
    const fs::path wbmp = ordner_.Path() / "w.wbmp";
    ASSERT_TRUE(Werkzeug({"/usr/bin/pbmtowbmp"}, pbm, wbmp));
    const Bytes datei = pvtool::Lesen(wbmp);
    ASSERT_GE(datei.size(), 4u);
    // WBMP stores sizes in groups of 7 bits, where the top bit says that another byte follows:
    // 0x81 0x48 is 1 * 128 + 72 = 200. A width above 127 is chosen so that the reader has to join
    // two bytes.
    EXPECT_EQ(datei[2], 0x81);
    EXPECT_EQ(datei[3], 0x48);
    auto lesen = [](const char* name, bool probe) {
        return [name, probe](Bildrec* b, Ptr p, SInt32 n) {
            return Wbmpauspacken(b, p, n, Str255(name), probe, 1, nullptr);
        };
    };
    Gelesen g(datei, lesen("w.wbmp", true));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), Magick(pbm)), 0);
    // The extension counts while probing; told to read the file anyway, the reader accepts the
    // same bytes under the name w.bin.
    EXPECT_FALSE(Gelesen(datei, lesen("w.bin", true)).ok);
    EXPECT_TRUE(Gelesen(datei, lesen("w.bin", false)).ok);
    EXPECT_FALSE(Gelesen(Bytes(datei.begin(), datei.end() - 1), lesen("w.wbmp", true)).ok);

    // Ours: netpbm's reader and ImageMagick see the picture written.
    Bildrec* quelle = Einbitbild(127, 6);
    ASSERT_TRUE(Wbmpeinpacken(quelle->Bildgworld, 127, 6, Spec("ours.wbmp"), 1));
    // 127 is the largest width that fits into one byte, so no continuation bit may appear here;
    // this is the other side of the border that the 200-pixel file tests.
    EXPECT_EQ(pvtool::Lesen(Pfad("ours.wbmp"))[2], 0x7F);
    const fs::path zurueck = ordner_.Path() / "back.pbm";
    ASSERT_TRUE(Werkzeug({"/usr/bin/wbmptopbm"}, Pfad("ours.wbmp"), zurueck));
    EXPECT_EQ(pvtest::Abweichung(Magick(zurueck), Erwartet(quelle)), 0);
    EXPECT_EQ(pvtest::Abweichung(Magick(Pfad("ours.wbmp")), Erwartet(quelle)), 0);
}

TEST_F(LegacyFormats, PortfolioScreensPackAndUnpack) {
    const std::vector<UInt8> weiss(1920, 0);
    Bytes erwartet;
    // A run is 0x80 plus its count, then the value, so it covers at most 127 bytes. The 1920 zero
    // bytes become 15 runs of 127, which are 1905, and one of 15, written 0x8F.
    for (int i = 0; i < 15; ++i) erwartet.insert(erwartet.end(), {0xFF, 0x00});
    erwartet.insert(erwartet.end(), {0x8F, 0x00});
    EXPECT_EQ(Pgcpacken(weiss.data(), 1920), erwartet);
    const UInt8 folge[] = {1, 2, 3, 3, 3, 3};
    // A count without the top bit announces literal bytes. The first of the four 3s still belongs
    // to the literals, and the remaining three make the run 0x83, 3.
    EXPECT_EQ(Pgcpacken(folge, 6), (Bytes{3, 1, 2, 3, 0x83, 3}));

    auto lesen = [](const char* name) {
        return [name](Bildrec* b, Ptr p, SInt32 n) { return Pgc_pgf_auspacken(b, p, n, Str255(name), 1, nullptr); };
    };
    Bildrec* quelle = Einbitbild(240, 64);
    ASSERT_TRUE(Pgceinpacken(quelle->Bildgworld, Spec("s.pgc"), 1));
    Gelesen g(pvtool::Lesen(Pfad("s.pgc")), lesen("s.pgc"));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), Erwartet(quelle)), 0);
    // A short packed screen leaves its other rows white; raw screens have one size.
    Gelesen kurz(Bytes{'P', 'G', 1, 0x83, 0xFF}, lesen("k.pgc"));
    ASSERT_TRUE(kurz.ok);
    EXPECT_EQ(Altindex(kurz.bild, 0, 0), 1);
    EXPECT_EQ(Altindex(kurz.bild, 24, 0), 0);
    EXPECT_EQ(Altindex(kurz.bild, 5, 63), 0);
    // A raw screen has no header to check, so its size is what identifies it: 240 * 64 / 8 = 1920
    // bytes.
    EXPECT_TRUE(Gelesen(Bytes(1920, 0x55), lesen("r.pgf")).ok);
    EXPECT_FALSE(Gelesen(Bytes(1921, 0x55), lesen("r.pgf")).ok);
}

// ---- Formats ImageMagick reads: TIM, ZX Spectrum, Alias PIX

Bytes Tim(UInt32 art, int w, int h, int farben, bool kurz = false) {
    // Builds a TIM file: type 8 is 4-bit and type 9 is 8-bit, both with a colour table, and type 2
    // is 16-bit without one. The width w counts 16-bit units, so 6 stands for 24, 12 or 6 pixels.
    // With `kurz` the header still promises h rows, but just h / 2 of them follow.
    Bytes b;
    for (UInt32 v : {0x10u, art}) Altle32(b, v);
    if (art != 2) {
        // The block length includes the 12 bytes of its own header, here as well as for the image
        // block below.
        Altle32(b, UInt32(12 + 2 * farben));
        Altle16(b, 0), Altle16(b, 480), Altle16(b, UInt32(farben)), Altle16(b, 1);
        for (int i = 0; i < farben; ++i) Altle16(b, UInt32((i * 2897 + 31) & 0xFFFF));
    }
    Altle32(b, UInt32(12 + 2 * w * h));
    Altle16(b, 0), Altle16(b, 0), Altle16(b, UInt32(w)), Altle16(b, UInt32(h));
    for (int i = 0; i < 2 * w * (kurz ? h / 2 : h); ++i) b.push_back(UInt8(i * 37 + i / 7));
    return b;
}

TEST_F(LegacyFormats, TimTexturesDecodeAsImageMagickDecodesThem) {
    auto lesen = [](Bildrec* b, Ptr p, SInt32 n) { return Timauspacken(b, p, n, 1, nullptr); };
    for (auto [art, farben, tiefe] : {std::tuple{8u, 16, 4}, std::tuple{9u, 256, 8}, std::tuple{2u, 0, 16}}) {
        SCOPED_TRACE(art);
        const fs::path tim = Datei("t.tim", Tim(art, 6, 5, farben));
        Gelesen g(pvtool::Lesen(tim), lesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, tiefe);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Magick(tim)), 0);
        // Rows beyond the data stay empty; the table cannot reach past it.
        EXPECT_TRUE(Gelesen(Tim(art, 6, 5, farben, true), lesen).ok);
    }
    // A 4-bit table of two palettes: the image shows the first.
    Gelesen zwei(Tim(8, 2, 2, 32), lesen);
    ASSERT_TRUE(zwei.ok);
    // Entry 1 is 2897 + 31 = 2928. Its low five bits are the red, 16, and widen to 16 * 8 + 16 / 4
    // = 132; the added quarter makes the largest value, 31, reach 255 instead of 248.
    EXPECT_EQ(zwei.bild->Bildpalette[1].red >> 8, ((2897 + 31) & 31) * 8 + ((2897 + 31) & 31) / 4);
    Bytes lang = Tim(9, 2, 2, 4);
    // Overwrites the length of the colour table with 0x7FFFFFFF, far more than the file holds. The
    // reader must refuse it and not follow the length out of the data.
    lang[8] = 0xFF, lang[9] = 0xFF, lang[10] = 0xFF, lang[11] = 0x7F;
    EXPECT_FALSE(Gelesen(lang, lesen).ok);
    for (UInt32 art : {0u, 1u, 3u}) EXPECT_FALSE(Gelesen(Tim(art, 2, 2, 0), lesen).ok);
}

TEST_F(LegacyFormats, SpectrumScreensDecodeAsImageMagickDecodesThemAndAliasPixRunsFillThePicture) {
    // A screen is 6144 bytes of pixels and 768 of attributes. The fill runs through many byte
    // values so that many colour pairs occur.
    Bytes schirm(6912);
    for (std::size_t i = 0; i < schirm.size(); ++i) schirm[i] = UInt8(i * 131 + i / 256);
    const fs::path scr = Datei("z.scr", schirm);
    auto spectrum = [](const char* name) {
        return [name](Bildrec* b, Ptr p, SInt32 n) {
            return Sinclairauspacken(b, p, n, 1, nullptr, Namensspec(name), nullptr);
        };
    };
    Gelesen g(schirm, spectrum("z.scr"));
    ASSERT_TRUE(g.ok);
    // ImageMagick's palette has other component values: the colours must
    // correspond one to one, pixel by pixel.
    const pvtest::Rgbabild ours = g.Bild(), theirs = Magick(scr);
    ASSERT_EQ(ours.rgba.size(), theirs.rgba.size());
    // One map per direction. A single map would let two of our colours fall together into one of
    // ImageMagick's; the second one catches that.
    std::map<UInt32, UInt32> hin, her;
    bool eindeutig = true;
    for (std::size_t i = 0; i < ours.rgba.size(); i += 4) {
        const UInt32 a = UInt32(ours.rgba[i]) << 16 | UInt32(ours.rgba[i + 1]) << 8 | ours.rgba[i + 2];
        const UInt32 b = UInt32(theirs.rgba[i]) << 16 | UInt32(theirs.rgba[i + 1]) << 8 | theirs.rgba[i + 2];
        // emplace keeps the pair first seen for a colour and returns it, so a later pixel with
        // another partner compares unequal. After the first mismatch the && stops further lookups.
        eindeutig = eindeutig && hin.emplace(a, b).first->second == b && her.emplace(b, a).first->second == a;
    }
    EXPECT_TRUE(eindeutig);
    // A picture of one colour would pass the pairing without proving anything, so a minimum of
    // different colours is required as well.
    EXPECT_GE(hin.size(), 8u);
    EXPECT_FALSE(Gelesen(schirm, spectrum("z.bin")).ok);
    schirm.push_back(0);
    EXPECT_FALSE(Gelesen(schirm, spectrum("z.scr")).ok);

    auto pix = [](const char* name, bool probe, OSType typ) {
        return [=](Bildrec* b, Ptr p, SInt32 n) { return Pixauspacken(b, p, n, Str255(name), probe, typ, 1, nullptr); };
    };
    Bytes rgb;
    for (UInt32 v : {7u, 3u, 0u, 0u, 24u}) Altbe16(rgb, v);
    // The counts run 1, 2, 3, 4, 1, 2, 3, 4, 1 and add up to 21, exactly the 7 * 3 pixels. After
    // the count come blue, green and red.
    for (int i = 0; i < 9; ++i)
        rgb.insert(rgb.end(), {UInt8(1 + i % 4), UInt8(i * 30), UInt8(200 - i * 9), UInt8(i * 17)});
    // ImageMagick's reader of this format returns no picture for any file:
    // the runs are checked against the bytes built here.
    Gelesen farbig(rgb, pix("c.pix", true, 0));
    ASSERT_TRUE(farbig.ok);
    EXPECT_EQ(farbig.bild->Bildtiefe, 32);
    const pvtest::Rgbabild f = farbig.Bild();
    ASSERT_EQ(f.rgba.size(), 7u * 3 * 4);
    // Pixel 1 is the second run's (count 2): blue 30, green 191, red 17.
    EXPECT_EQ(Bytes(f.rgba.begin() + 4, f.rgba.begin() + 8), (Bytes{17, 191, 30, 255}));
    EXPECT_EQ(Bytes(f.rgba.end() - 4, f.rgba.end()), (Bytes{136, 128, 240, 255}));
    Bytes grau;
    for (UInt32 v : {6u, 2u, 0u, 0u, 8u}) Altbe16(grau, v);
    // The runs are 4 of 10, 5 of 200 and 9 of 90. The picture has 12 pixels, so 3 of the last 9
    // are used. The second run crosses the row end: it starts at (4, 0) and ends at (2, 1).
    grau.insert(grau.end(), {4, 10, 5, 200, 9, 90});  // the last run is cut at the picture's end
    Gelesen g8(grau, pix("g.pix", true, 0));
    ASSERT_TRUE(g8.ok);
    for (auto [x, y, wert] : {std::tuple{0, 0, 10}, std::tuple{3, 0, 10}, std::tuple{4, 0, 200}, std::tuple{2, 1, 200},
                              std::tuple{3, 1, 90}, std::tuple{5, 1, 90}})
        EXPECT_EQ(Altindex(g8.bild, x, y), wert) << x << "," << y;
    // The file type can stand in for the missing extension while probing; with neither of them the
    // file is refused on the next line.
    EXPECT_TRUE(Gelesen(grau, pix("g", true, FourCC("PIX "))).ok);
    EXPECT_FALSE(Gelesen(grau, pix("g", true, 0)).ok);
    // Raises the width in the header to 8097, high byte first. The file is then refused although
    // the extension fits and the reader is not probing.
    grau[0] = UInt8(8097 >> 8), grau[1] = UInt8(8097 & 255);
    EXPECT_FALSE(Gelesen(grau, pix("g.pix", false, 0)).ok);
}

// ---- Legacy PC paint formats

Bytes Dlversion1(const std::vector<UInt8>& folge, int schirme) {
    // Builds a version 1 file: the version, 20 title bytes stored as 255 minus the character, the
    // number of screens, the length of the sequence and the palette. These are 1 + 20 + 1 + 2 +
    // 768 = 792 bytes; the screens follow and the sequence comes last.
    Bytes b{1};
    for (int i = 0; i < 20; ++i) b.push_back(i < 4 ? UInt8(255 - "Demo"[i]) : 0);
    b.push_back(UInt8(schirme));
    Altle16(b, UInt32(folge.size()));
    for (int i = 0; i < 768; ++i) b.push_back(UInt8(i % 64));
    // A 320 x 200 screen holds four images of 160 x 100. Each is filled with one number, s * 8
    // plus its place 0 to 3, so that a single pixel tells which image a frame shows.
    for (int s = 0; s < schirme; ++s)
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) b.push_back(UInt8(s * 8 + (y / 100) * 2 + x / 160));  // image number
    b.insert(b.end(), folge.begin(), folge.end());
    return b;
}

TEST_F(LegacyFormats, PcPaintFormatsFollowTheirSizeRules) {
    // ColoRIX: exactly width x height + 778 bytes.
    Bytes rix = Text("RIX3");
    // Four signature bytes, the size, two more bytes and the palette make the 778; the 4 * 2
    // pixels bring the file to 786. The byte appended further down breaks that sum and the file is
    // refused.
    Altle16(rix, 4), Altle16(rix, 2), rix.insert(rix.end(), {0xAF, 0});
    for (int i = 0; i < 768; ++i) rix.push_back(UInt8(i % 64));
    for (int i = 0; i < 8; ++i) rix.push_back(UInt8(i));
    auto colorix = [](Bildrec* b, Ptr p, SInt32 n) { return Colorixauspacken(b, p, n, 1, nullptr); };
    Gelesen c(rix, colorix);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.bild->Bildpalette[1].red >> 8, 3 * 4 + 0);
    // The palette holds 6-bit values. Entry 21 starts at byte 63 with the value 63, which becomes
    // 63 * 4 + 3 = 255, so full brightness is reached; the 3 of entry 1 becomes 12.
    EXPECT_EQ(c.bild->Bildpalette[21].red >> 8, 63 * 4 + 3);
    rix.push_back(0);
    EXPECT_FALSE(Gelesen(rix, colorix).ok);

    // PC Paint: a 161-pixel 4-bit picture becomes 162 wide; rows fill from the bottom.
    Bytes pc;
    for (UInt32 v : {0x1234u, 161u, 2u, 0u, 0u}) Altle16(pc, v);
    pc.insert(pc.end(), {4, 255, 0});
    Altle16(pc, 0), Altle16(pc, 0), Altle16(pc, 1);
    // 0xEE starts a run, followed by count and value: 81 bytes of 0x12 are the 162 pixels of one
    // row. A count of 0 means that a 16-bit count follows, here 81, 0 for 0x34. The first row
    // unpacked is the bottom one, so y = 1 shows 1 and 2, and y = 0 shows 3 and 4.
    const Bytes block = {0xEE, 81, 0x12, 0xEE, 0, 81, 0, 0x34};
    // The stored size also counts the five bytes in front of the packed data: this size, the
    // unpacked size of 162 and the run marker.
    Altle16(pc, UInt32(block.size() + 5)), Altle16(pc, 162);
    pc.push_back(0xEE);  // the run marker
    pc.insert(pc.end(), block.begin(), block.end());
    Gelesen p(pc, [](Bildrec* b, Ptr q, SInt32 n) { return Pcpaintauspacken(b, q, n, 1, nullptr); });
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.bild->Bildbreite, 162);
    EXPECT_EQ(Altindex(p.bild, 0, 1), 1);
    EXPECT_EQ(Altindex(p.bild, 161, 1), 2);
    EXPECT_EQ(Altindex(p.bild, 0, 0), 3);

    // Microsoft Paint: packed rows with their table; a zero length is a black row.
    Bytes msp = Text("LinS");
    Altle16(msp, 16), Altle16(msp, 3);
    msp.resize(32, 0);
    // The packed length of each row. The first row, 0, 2, 0xF0, is a run of two bytes; the last,
    // 2, 0xFF, 0x00, is two literal bytes. A set bit is white, index 0, so 0xF0 starts with four
    // white pixels and the row of length zero is all index 1.
    Altle16(msp, 3), Altle16(msp, 0), Altle16(msp, 3);
    msp.insert(msp.end(), {0, 2, 0xF0, 2, 0xFF, 0x00});
    Gelesen m(msp, [](Bildrec* b, Ptr q, SInt32 n) { return Mspauspacken(b, q, n, 1, nullptr); });
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(Altindex(m.bild, 0, 0), 0);
    EXPECT_EQ(Altindex(m.bild, 4, 0), 1);
    for (SInt32 x : {0, 15}) EXPECT_EQ(Altindex(m.bild, x, 1), 1);
    EXPECT_EQ(Altindex(m.bild, 0, 2), 0);
    EXPECT_EQ(Altindex(m.bild, 8, 2), 1);
}

TEST_F(LegacyFormats, DlAnimationsKeepTheirFramesInRange) {
    // Sequence bytes 11, 12, 13, 14, 21 name images 0 to 4; 99 and 10 name none.
    const Bytes datei = Dlversion1({11, 12, 99, 13, 14, 10, 21}, 2);
    Gelesen g(datei, [](Bildrec* b, Ptr p, SInt32 n) { return Dlauspacken(b, p, n, 1, nullptr); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 160);
    EXPECT_EQ(g.bild->Bildhoehe, 100);
    EXPECT_EQ(g.bild->Filmtyp, FourCC("DLdl"));
    EXPECT_EQ(g.bild->Filmframeanzahl, 5);
    EXPECT_EQ(g.bild->Filmverzoegerung, 100);
    EXPECT_NE(pvtest::Kommentar(g.bild).find("Demo"), std::string::npos);
    Dlanimation a;
    ASSERT_TRUE(Dlanimationlesen(g.bild->Filmzusatzhandle, a));
    EXPECT_EQ(a.frames, 5);
    std::vector<UInt8> bild(160 * 100);
    for (SInt32 f = 0; f < 5; ++f) {
        ASSERT_TRUE(Dlframekopieren(g.bild->Filmzusatzhandle, f, bild.data(), 160));
        // Frames 0 to 3 show the images 0 to 3 of the first screen and frame 4 the one filled with
        // 8. The last pixel is compared too, which shows that the copy stays within its quarter of
        // the screen.
        EXPECT_EQ(bild[0], UInt8(f < 4 ? f : 8)) << f;
        EXPECT_EQ(bild[160 * 100 - 1], bild[0]);
    }
    EXPECT_FALSE(Dlframekopieren(g.bild->Filmzusatzhandle, 5, bild.data(), 160));
    // Screens that the file does not hold in full are refused.
    EXPECT_FALSE(Gelesen(Bytes(datei.begin(), datei.begin() + 792 + 64000), [](Bildrec* b, Ptr p, SInt32 n) {
                     return Dlauspacken(b, p, n, 1, nullptr);
                 }).ok);
}

TEST_F(LegacyFormats, BufRowsAlternateTheirDirection) {
    // Three planes of 512 x 400 bytes, one after the other. Hue 0 with both other planes at 255
    // gives full red; where all three are 0 the pixel is black. The first byte is set in rows 0
    // and 1: it shows at the left end of row 0, but at the right end of row 1, which runs
    // backwards.
    Bytes buf(3 * 512 * 400, 0);
    for (int y = 0; y < 2; ++y) {
        buf[std::size_t(y) * 512 + 0] = 0;            // hue red
        buf[512 * 400 + std::size_t(y) * 512] = 255;  // saturated
        buf[2 * 512 * 400 + std::size_t(y) * 512] = 255;
    }
    Gelesen g(buf,
              [](Bildrec* b, Ptr p, SInt32 n) { return Bufauspacken(b, p, n, Str255("x.buf"), true, 1, nullptr); });
    ASSERT_TRUE(g.ok);
    const pvtest::Rgbabild r = g.Bild();
    auto rot = [&](int x, int y) { return r.rgba[(std::size_t(y) * 512 + x) * 4]; };
    EXPECT_EQ(rot(0, 0), 255);
    EXPECT_EQ(rot(511, 0), 0);
    EXPECT_EQ(rot(511, 1), 255);
    EXPECT_EQ(rot(0, 1), 0);
}

// ---- Fixed-layout bitmaps and T2B

TEST_F(LegacyFormats, FixedLayoutBitmapsTakeTheirSizeFromTheFile) {
    // Five blocks of 577 bytes, each a tile of 88 x 52, laid out three to a row: two rows of tiles
    // make 264 x 104. Tile k has its pixel k set, so a tile in the wrong place shows at once; tile
    // 4 starts at (88, 52) and its pixel is at x = 92.
    Bytes shp(577 * 5, 0);
    shp[0] = 0x0B, shp[1] = '4', shp[2] = 'X';
    for (int k = 0; k < 5; ++k) shp[std::size_t(4 + 577 * k)] = UInt8(0x80 >> k);
    Gelesen s(shp, [](Bildrec* b, Ptr p, SInt32 n) { return Shpauspacken(b, p, n, 1, nullptr); });
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.bild->Bildbreite, 264);
    EXPECT_EQ(s.bild->Bildhoehe, 104);
    EXPECT_EQ(Altindex(s.bild, 88 * 2 + 2, 0), 1);
    EXPECT_EQ(Altindex(s.bild, 88 + 4, 52), 1);

    auto vitronic = [](const char* name, bool probe) {
        return [=](Bildrec* b, Ptr p, SInt32 n) { return Vitronicauspacken(b, p, n, Str255(name), probe, 1, nullptr); };
    };
    // The file stores just the width, two bytes with the high one first. The height is what the
    // length yields: 307200 / 640 = 480.
    Bytes vit(2 + 640 * 480, 7);
    vit[0] = 640 >> 8, vit[1] = 640 & 255;
    Gelesen v(vit, vitronic("scan.vtp", true));
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.bild->Bildhoehe, 480);
    EXPECT_TRUE(Gelesen(vit, vitronic("scan.raw", false)).ok);
    EXPECT_FALSE(Gelesen(vit, vitronic("scan.raw", true)).ok);
    // The same width with 3000 rows is refused although name and length fit together.
    vit.resize(2 + 640 * 3000, 7);
    EXPECT_FALSE(Gelesen(vit, vitronic("scan.vtp", true)).ok);

    // VBM: a wrong size needs the extension; missing rows are white.
    Bytes vbm = {0x42, 0x4D, 0xCB, 0x02};
    Altbe16(vbm, 16), Altbe16(vbm, 4);
    // 16 x 4 pixels need 8 bytes, and 4 are given, so the data ends after row 1. A set bit is
    // black, index 1, and the missing rows come out as index 0.
    vbm.insert(vbm.end(), {0xFF, 0xFF, 0x80, 0x01});
    auto vbmlesen = [](const char* name) {
        return [name](Bildrec* b, Ptr p, SInt32 n) { return Vbmauspacken(b, p, n, Str255(name), 1, nullptr); };
    };
    EXPECT_FALSE(Gelesen(vbm, vbmlesen("x.bin")).ok);
    Gelesen k(vbm, vbmlesen("x.vbm"));
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(Altindex(k.bild, 3, 0), 1);
    EXPECT_EQ(Altindex(k.bild, 3, 3), 0);

    // Punkt-D: bits reversed, odd bytes moved one odd place to the left.
    Bytes punkt(8000, 0);
    punkt[1] = 0x01;  // goes to byte 39, reversed to 0x80
    punkt[3] = 0x80;  // goes to byte 1, reversed to 0x01
    Gelesen d(punkt, [](Bildrec* b, Ptr p, SInt32 n) {
        Str255 name("pic.D");
        return Punktdauspacken(b, p, n, name, 1, nullptr);
    });
    ASSERT_TRUE(d.ok);
    // Byte 39 starts at x = 312, where the reversed 0x80 sets the leftmost pixel. Byte 1 covers x
    // = 8 to 15 and holds 0x01, its rightmost pixel, so x = 15 is set and x = 8 is clear.
    EXPECT_EQ(Altindex(d.bild, 39 * 8, 0), 1);
    EXPECT_EQ(Altindex(d.bild, 15, 0), 1);
    EXPECT_EQ(Altindex(d.bild, 8, 0), 0);
}

// ART clip art of ImageMagick's writer: rows of whole bytes padded to an
// even count, a set bit white; widths of odd and even byte counts.
TEST_F(LegacyFormats, ArtClipArtOfImageMagickReadsAsImageMagickReadsIt) {
    auto lesen = [](const char* name) {
        return [name](Bildrec* b, Ptr p, SInt32 n) { return Artauspacken(b, p, n, Str255(name), 1, nullptr); };
    };
    // 21 and 7 pixels take 3 and 1 bytes, padded to 4 and 2; 16 and 64 take 2 and 8 and need no
    // padding.
    for (auto [breite, hoehe] : {std::pair{21, 5}, std::pair{16, 9}, std::pair{64, 3}, std::pair{7, 1}}) {
        SCOPED_TRACE(breite);
        const fs::path pbm = Pbmdatei("a.pbm", breite, hoehe);
        const fs::path art = ordner_.Path() / "a.art";
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, pbm.string(), "art:" + art.string()}));
        const Bytes datei = pvtool::Lesen(art);
        Gelesen g(datei, lesen("a.ART"));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, breite);
        EXPECT_EQ(g.bild->Bildhoehe, hoehe);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Magick("art:" + art.string())), 0);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), Magick(pbm)), 0);
        EXPECT_FALSE(Gelesen(datei, lesen("a.bin")).ok);
        EXPECT_FALSE(Gelesen(Bytes(datei.begin(), datei.end() - 1), lesen("a.art")).ok);
    }
}

TEST_F(LegacyFormats, T2bPicturesHoldFourGreys) {
    auto lesen = [](Bildrec* b, Ptr p, SInt32 n) { return T2bauspacken(b, p, n, 1, nullptr); };
    // Four pixels share a byte, so 96 x 144 needs 3456 bytes. 0x1B is 00 01 10 11 in bits, and the
    // levels 0 to 3 become the greys 0, 85, 170 and 255.
    Bytes t2b(3456, 0x1B);  // 0, 1, 2, 3
    Gelesen g(t2b, lesen);
    ASSERT_TRUE(g.ok);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Altindex(g.bild, x, 143), 85 * x);
    t2b.push_back(0);
    EXPECT_FALSE(Gelesen(t2b, lesen).ok);
    // 128 lies between the levels 85 and 170 and goes to the lower one: 01 four times is 0x55.
    for (auto [grau, byte] : {std::pair{255u, 0xFF}, std::pair{0u, 0x00}, std::pair{128u, 0x55}}) {
        SCOPED_TRACE(grau);
        // Before C++20 a lambda cannot capture a name from a structured binding, hence the copy.
        const UInt32 wert = grau;
        Bildrec* b = Behalten(pvtest::Testbild(96, 144, 32, [wert](SInt32, SInt32) { return wert * 0x010101u; }));
        ASSERT_TRUE(T2beinpacken(b, b->Bildgworld, 96, 144, Spec("g.t2b"), 1, nullptr));
        EXPECT_EQ(pvtool::Lesen(Pfad("g.t2b")), Bytes(3456, UInt8(byte)));
    }
}

// ---- Home computers

TEST_F(LegacyFormats, C64AndDoodlePicturesReadPackedAndPlain) {
    Bytes koala = {0x00, 0x60};
    // Masking with 0x7F keeps the data below 128, so the run marker 254 never appears as a pixel
    // byte. The file has 2 + 10001 bytes, and one byte less is refused below.
    for (int i = 0; i < 10001; ++i) koala.push_back(UInt8((i < 8000 ? i * 7 : i < 10000 ? i * 3 : 6) & 0x7F));
    Bytes gepackt = {0x00, 0x60};
    // Packing starts after the two address bytes, which stay plain. A run is 254, value, count; at
    // three bytes it pays from three equal bytes on, and the count has to fit into one byte, hence
    // the limit of 255.
    for (std::size_t i = 2; i < koala.size();) {
        std::size_t n = 1;
        while (i + n < koala.size() && n < 255 && koala[i + n] == koala[i]) ++n;
        if (n >= 3 || koala[i] == 254)
            gepackt.insert(gepackt.end(), {254, koala[i], UInt8(n)});
        else
            gepackt.insert(gepackt.end(), koala.begin() + std::ptrdiff_t(i), koala.begin() + std::ptrdiff_t(i + n));
        i += n;
    }
    auto c64 = [](Bildrec* b, Ptr p, SInt32 n) { return C64auspacken(b, p, n, 0, 1); };
    Gelesen roh(koala, c64), kompakt(gepackt, c64);
    ASSERT_TRUE(roh.ok);
    ASSERT_TRUE(kompakt.ok);
    EXPECT_EQ(roh.bild->Bildbreite, 160);
    EXPECT_EQ(pvtest::Abweichung(roh.Bild(), kompakt.Bild()), 0);
    EXPECT_FALSE(Gelesen(Bytes(koala.begin(), koala.end() - 1), c64).ok);

    Bytes doodle = {0x00, 0x5C};
    // Two address bytes, 1024 bytes of colours and 8192 of pixels. The colour byte 0x1F gives set
    // bits its upper half, index 1, and clear bits its lower half, index 15; the pixel byte 0xF0
    // therefore shows 1 at x = 0 and 15 at x = 7.
    doodle.resize(9218, 0);
    doodle[2] = 0x1F;     // set bits white, clear bits black
    doodle[1026] = 0xF0;  // first line of the first cell
    auto dd = [](const char* name) {
        return [name](Bildrec* b, Ptr p, SInt32 n) { return Doodleauspacken(b, p, n, Str255(name), true, 1, nullptr); };
    };
    Gelesen d(doodle, dd("DDsunset"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bild->Formatcode, FourCC("64DD"));
    EXPECT_EQ(Altindex(d.bild, 0, 0), 1);
    EXPECT_EQ(Altindex(d.bild, 7, 0), 15);
    // Under the probe flag a leading "DD" in the name is what counts; the same letters as an
    // extension do not help.
    EXPECT_FALSE(Gelesen(doodle, dd("sunset.dd")).ok);
}

// A sprite area of `sprites`, each 8-bit, 2 words wide and 2 lines high.
Bytes Spritedatei(int sprites, UInt32 mode, UInt32 erstesbit, UInt32 letztesbit, const Bytes& pixel) {
    Bytes b;
    // A sprite header has 44 bytes: its size, 12 for the name and seven words. Image and mask
    // offset are both 44, which in this format means that there is no mask.
    const UInt32 groesse = 44 + UInt32(pixel.size());
    // Sprite files leave out the first word of the area in memory, its size, yet offsets still
    // count from there. The first sprite is therefore at 16 although it follows 12 bytes, and the
    // end offset has 4 added as well.
    Altle32(b, UInt32(sprites)), Altle32(b, 16), Altle32(b, 12 + groesse * UInt32(sprites) + 4);
    for (int s = 0; s < sprites; ++s) {
        Altle32(b, groesse);
        for (int i = 0; i < 12; ++i) b.push_back(i == 0 ? UInt8('a' + s) : 0);
        for (UInt32 v : {1u, 1u, erstesbit, letztesbit, 44u, 44u, mode}) Altle32(b, v);
        // Adding the sprite's number makes otherwise equal sprites distinguishable: the first
        // pixel of the third is 0 + 2.
        for (UInt8 p : pixel) b.push_back(UInt8(p + s));
    }
    return b;
}

TEST_F(LegacyFormats, RiscOsSpritesChooseTrimAndConvert) {
    Bytes pixel(16);
    for (int i = 0; i < 16; ++i) pixel[std::size_t(i)] = UInt8(i * 10);
    auto lesen = [](SInt32 seite) {
        return [seite](Bildrec* b, Ptr p, SInt32 n) {
            Str255 name("sprites");
            Seitenanforderung s;
            s.seite = seite;
            return Acornspriteauspacken(b, p, n, name, 0, nullptr, &s);
        };
    };
    Gelesen dritter(Spritedatei(3, 28, 0, 31, pixel), lesen(2));
    ASSERT_TRUE(dritter.ok);
    EXPECT_EQ(dritter.bild->Seitenanzahl, 3);
    EXPECT_EQ(dritter.bild->Bildbreite, 8);
    EXPECT_EQ(Altindex(dritter.bild, 0, 0), 2);
    // The first bit 8 drops one 8-bit pixel on the left, and the last bit 23 out of 31 drops one
    // on the right, so 6 of 8 remain. The first pixel left is the second one stored, with the
    // value 10.
    Gelesen beschnitten(Spritedatei(1, 28, 8, 23, pixel), lesen(0));
    ASSERT_TRUE(beschnitten.ok);
    EXPECT_EQ(beschnitten.bild->Bildbreite, 6);
    EXPECT_EQ(Altindex(beschnitten.bild, 0, 0), 10);
    // CMYK: (0, 0, 0, 255) black, (255, 0, 0, 0) cyan.
    Gelesen cmyk(
        Spritedatei(1, 7u << 27 | 90u << 1 | 90u << 14, 0, 31, {0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        lesen(0));
    ASSERT_TRUE(cmyk.ok);
    const pvtest::Rgbabild c = cmyk.Bild();
    EXPECT_EQ(Bytes(c.rgba.begin(), c.rgba.begin() + 8), (Bytes{0, 0, 0, 255, 0, 255, 255, 255}));
    // A mode without a known depth is refused.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Gelesen(Spritedatei(1, 200, 0, 31, pixel), lesen(0)).ok);
    testing::internal::GetCapturedStderr();
}

class QlScreens : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        // Reading a screen changes this setting, as the test below shows when it drops from 1 to
        // 0. It is saved here and put back afterwards so that later tests do not depend on the
        // answers given in this one.
        gemerkt_ = G_origingParameterPtr->Openqlmethod;
    }
    void TearDown() override {
        G_origingParameterPtr->Openqlmethod = gemerkt_;
        DialogEngineTest::TearDown();
    }
    UInt8 gemerkt_ = 0;
};

TEST_F(QlScreens, TheUserChoosesTheModeAndOutsideTheWindowTheScreenIsRefused) {
    // 256 lines of 128 bytes. In mode 4 a byte pair gives eight pixels, the first byte adding 1 to
    // their index and the second adding 2: green is 1, red 2, white 3, and the untouched pairs are
    // 0.
    Bytes schirm(32768, 0);
    schirm[0] = 0xFF, schirm[1] = 0x00;      // mode 4: eight green pixels
    schirm[2] = 0x00, schirm[3] = 0xFF;      // eight red
    schirm[4] = 0xFF, schirm[5] = 0xFF;      // eight white
    schirm[128] = 0x80, schirm[129] = 0x40;  // mode 8, line 1: green, then blue in pixel 0
    bool abgebrochen = false;
    auto lesen = [&](SInt32 modus) {
        return [&, modus](Bildrec* b, Ptr p, SInt32 n) { return Qlauspacken(b, p, n, modus, nullptr, abgebrochen); };
    };
    G_origingParameterPtr->Openqlmethod = 1;
    // The answer must be waiting before the reader opens its dialog. Item 1 confirms, and the mode
    // preset in Openqlmethod, 1, gives the 512-pixel picture.
    pv::ui::driver::AnswerNextModal(1);
    Gelesen vier(schirm, lesen(0));
    ASSERT_TRUE(vier.ok);
    EXPECT_EQ(vier.bild->Bildbreite, 512);
    for (auto [x, index] : {std::pair{0, 1}, std::pair{7, 1}, std::pair{8, 2}, std::pair{16, 3}, std::pair{24, 0}})
        EXPECT_EQ(Altindex(vier.bild, x, 0), index) << x;
    // Two answers for one dialog: item 4 switches the mode and item 1 confirms. The picture is
    // then 256 wide and the setting has become 0, so the choice is remembered.
    pv::ui::driver::AnswerNextModal(4);
    pv::ui::driver::AnswerNextModal(1);
    Gelesen acht(schirm, lesen(0));
    ASSERT_TRUE(acht.ok);
    EXPECT_EQ(acht.bild->Bildbreite, 256);
    EXPECT_EQ(Altindex(acht.bild, 0, 1), 5);
    EXPECT_EQ(G_origingParameterPtr->Openqlmethod, 0);
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Gelesen(schirm, lesen(0)).ok);
    EXPECT_TRUE(abgebrochen);
    // The flag is cleared so that the next check shows the reader setting it again. No answer is
    // queued for that call: with 1 as its argument the reader gives up and reports a cancellation.
    abgebrochen = false;
    G_origingParameterPtr->Openqlmethod = 1;
    EXPECT_FALSE(Gelesen(schirm, lesen(1)).ok);
    EXPECT_TRUE(abgebrochen);
}

// ---- MAG

// A MAG file of 16 colours with the given flag bytes (all stored: stream A
// all ones) and literal units.
Bytes Magdatei(int links, int rechts, int zeilen, const Bytes& flags, const Bytes& einheiten, UInt8 modus = 0) {
    Bytes b = Text("MAKI02  PIXVANE user\x1a");
    const std::size_t h = b.size();
    const int farben = modus & 0x80 ? 256 : 16;
    // The offsets count from the end of the comment, after its 0x1A. With 16 colours and 4 flag
    // bytes, stream A is at 32 + 48 = 80 and takes one byte, stream B is at 81 and the units are
    // at 85.
    const UInt32 a = UInt32(32 + 3 * farben), bb = a + UInt32((flags.size() + 7) / 8), u = bb + UInt32(flags.size());
    b.insert(b.end(), {0, 0, 0, modus});
    // The edges are inclusive, so the last row is `zeilen` - 1; the top is always 0.
    Altle16(b, UInt32(links)), Altle16(b, 0), Altle16(b, UInt32(rechts)), Altle16(b, UInt32(zeilen - 1));
    for (UInt32 v : {a, bb, UInt32(flags.size()), u, UInt32(einheiten.size())}) Altle32(b, v);
    // Guards the offsets above, which assume a header of 32 bytes. It has to be EXPECT, because
    // ASSERT returns without a value and does not compile in a function that returns one.
    EXPECT_EQ(b.size(), h + 32);
    for (int i = 0; i < farben; ++i) b.insert(b.end(), {UInt8(i * 16), UInt8(i), UInt8(255 - i)});
    b.insert(b.end(), (flags.size() + 7) / 8, 0xFF);
    b.insert(b.end(), flags.begin(), flags.end());
    b.insert(b.end(), einheiten.begin(), einheiten.end());
    return b;
}

TEST_F(LegacyFormats, MagUnitsComeLiterallyOrFromTheirNeighbours) {
    auto lesen = [](Bildrec* b, Ptr p, SInt32 n) { return Magauspacken(b, p, n, 1, nullptr); };
    // 16 pixels wide (left 3, right 12), 2 rows: 4 units a row, 2 flag bytes
    // a row. Row 0: literal, literal, copy 1 left, copy 2 left. Row 1's
    // flags XORed with row 0's are 0x30 0x04: copy 4 left (across the row
    // start), literal, literal (the unit stream has ended: zeros), copy one
    // row up.
    const Bytes flags = {0x00, 0x12, 0x30, 0x16};
    // Six bytes are three literal units; the flags ask for four, and the last of them gets zeros.
    const Bytes einheiten = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    Gelesen g(Magdatei(3, 12, 2, flags, einheiten), lesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 16);
    EXPECT_EQ(g.bild->Bildtiefe, 4);
    const int erwartet[2][16] = {{1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8},
                                 {1, 2, 3, 4, 9, 10, 11, 12, 0, 0, 0, 0, 5, 6, 7, 8}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(Altindex(g.bild, x, y), erwartet[y][x]) << x << "," << y;
    // Palette entries are green, red, blue.
    EXPECT_EQ(g.bild->Bildpalette[2].red >> 8, 2);
    EXPECT_EQ(g.bild->Bildpalette[2].green >> 8, 32);
    // 256 colours round to 4 pixels: left 0, right 637 is 640 wide. A copy
    // before the first unit and streams that end early give zeros.
    Gelesen breit(Magdatei(0, 637, 1, Bytes(160, 0xFF), {}, 0x80), lesen);
    ASSERT_TRUE(breit.ok);
    EXPECT_EQ(breit.bild->Bildbreite, 640);
    EXPECT_EQ(breit.bild->Bildtiefe, 8);
    Bytes version1 = Magdatei(3, 12, 2, flags, einheiten);
    // Turns the signature MAKI02 into MAKI01, which this reader refuses although the rest of the
    // file is unchanged.
    version1[5] = '1';
    EXPECT_FALSE(Gelesen(version1, lesen).ok);
}

}  // namespace
