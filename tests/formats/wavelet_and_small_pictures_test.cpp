// The ECW reader, writer and import-area dialog against a stand-in ECW
// framework (and the alert without one); the RTF writer, whose picture
// decodes in ImageMagick; the SVG writer, whose document xmllint accepts and
// rsvg-convert draws like the source, leaving no temporary file; 4D, BAYO,
// D-Note and IBL/QTL pictures; IM pictures written and read back; HD Photo
// files made by the reference encoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bridges/PrvECW.h"
#include "bridges/PrvFiles.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/SmallUtilities.h"
#include "foundation/TempFiles.h"
#include "formats/raster2/DocumentWriters.h"
#include "formats/raster2/ImportArea.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/DialogItems.h"
#include "platform/prefs/PropertyList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "processing/PictHandles.h"
#include "reader_messages.h"
#include "support/image_records.h"
#include "support/reader_result.h"
#include "support/writer_fixture.h"

namespace {

using Bytes = std::vector<UInt8>;
namespace fs = std::filesystem;

// Stores w least significant byte first. The buffer grows with zero bytes when the field ends past
// it, so header fields may be written in any order. 0x01020304 becomes 04 03 02 01.
void Le32(Bytes& b, std::size_t at, UInt32 w) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = UInt8(w >> (8 * i));
}
// Reads what Le32 writes. There is no bounds check, so at + 4 must not exceed the size. Each byte
// is widened before the shift, which keeps a top byte of 0x80 or more out of the sign bit of int.
UInt32 Le32an(const Bytes& b, std::size_t at) {
    return UInt32(b[at]) | UInt32(b[at + 1]) << 8 | UInt32(b[at + 2]) << 16 | UInt32(b[at + 3]) << 24;
}

// ---- ECW through a stand-in framework: a file named "<bands>-<w>x<h>.ecw"
// is an image of that many bands whose samples are the column (times 2 in
// every band of a one-band file; red x, green y, blue 7 with three).

struct EcwAnsicht {
    // The state of one opened view. EcwOeffnen fills w, h and baender by position, so these three
    // have to stay first and in this order.
    UInt32 w = 0, h = 0;
    UInt16 baender = 0;
    // The area and output size of the last setView call, and the next output line that readLineRGB
    // delivers.
    UInt32 x0 = 0, y0 = 0, x1 = 0, y1 = 0, ow = 0, oh = 0, zeile = 0;
};
// What the last compress call received: its band count and the first line of its first band. SetUp
// empties it so that no test sees the result of another.
struct EcwGeschrieben {
    UInt16 baender = 0;
    std::vector<float> ersteszeile;
} g_ecwgeschrieben;

// Takes the image's properties from the file name and leaves the contents unread. The pattern ends
// after the height, so the extension plays no part: "3-40x20.tif" opens here as well. Any name
// that doesn't yield three numbers gives 1, and *ansicht stays untouched.
int EcwOeffnen(const char* pfad, void** ansicht) {
    const std::string name = fs::path(pfad).filename().string();
    unsigned b = 0, w = 0, h = 0;
    if (std::sscanf(name.c_str(), "%u-%ux%u", &b, &w, &h) != 3) return 1;
    *ansicht = new EcwAnsicht{w, h, UInt16(b)};
    return 0;
}

// Builds a framework whose calls share no state except through the view pointer and
// g_ecwgeschrieben. Where a call returns a number, 0 means success.
PrvECWFramework Ecwattrappe() {
    PrvECWFramework f;
    f.init = [] { return 0; };
    f.openView = EcwOeffnen;
    f.viewInfo = [](void* v, UInt32* w, UInt32* h, UInt16* b) {
        auto* a = static_cast<EcwAnsicht*>(v);
        *w = a->w, *h = a->h, *b = a->baender;
        return 0;
    };
    // Keeps the requested area and output size and ignores the band list. Resetting zeile makes
    // the next readLineRGB start at the top line again.
    f.setView = [](void* v, UInt16, const UInt32*, UInt32 x0, UInt32 y0, UInt32 x1, UInt32 y1, UInt32 ow, UInt32 oh) {
        auto* a = static_cast<EcwAnsicht*>(v);
        a->x0 = x0, a->y0 = y0, a->x1 = x1, a->y1 = y1, a->ow = ow, a->oh = oh, a->zeile = 0;
        return 0;
    };
    f.readLineRGB = [](void* v, UInt8* rgb) {
        auto* a = static_cast<EcwAnsicht*>(v);
        // The samples follow the output column and line, not the position in the image, so a
        // reduced or shifted area also starts at 0. Column 5 of the second line gives 5, 1, 7 with
        // three bands; column 9 gives 18, 18, 18 otherwise. Values past 255 wrap.
        for (UInt32 i = 0; i < a->ow; ++i) {
            const bool drei = a->baender == 3;
            rgb[3 * i] = UInt8(drei ? i : 2 * i);
            rgb[3 * i + 1] = UInt8(drei ? a->zeile : 2 * i);
            rgb[3 * i + 2] = UInt8(drei ? 7 : 2 * i);
        }
        ++a->zeile;
        return 0;
    };
    // Frees the view that EcwOeffnen allocated, so each opened view must be closed exactly once.
    f.closeView = [](void* v) { delete static_cast<EcwAnsicht*>(v); };
    f.canCompress = [] { return true; };
    // Pulls the image line by line from the writer through job.readLine, into one float buffer per
    // band. z holds pointers into b, so b must not be resized while lines are read.
    f.compress = [](const PrvECWCompressJob& job) {
        std::vector<std::vector<float>> b(job.bands, std::vector<float>(job.width));
        std::vector<float*> z;
        for (auto& x : b) z.push_back(x.data());
        g_ecwgeschrieben.baender = job.bands;
        for (UInt32 y = 0; y < job.height; ++y) {
            job.readLine(job.client, y, z.data());
            // The buffers are overwritten by the next line, so the first one is copied at once.
            if (y == 0) g_ecwgeschrieben.ersteszeile = b[0];
        }
        return 0;
    };
    return f;
}

// Registers the framework by pointer to the member attrappe_, which therefore has to stay alive
// until TearDown has unregistered it.
class WaveletImages : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        pv::ui::driver::Reset();
        attrappe_ = Ecwattrappe();
        PrvSetECWFramework(&attrappe_);
        g_ecwgeschrieben = EcwGeschrieben{};
    }
    // The shutdown comes while the framework is still registered; after that it is unregistered,
    // before attrappe_ is destroyed. The observer is removed too, so that no later dialog runs it.
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        pv::ui::driver::Reset();
        PrvShutdownECW();
        PrvSetECWFramework(nullptr);
        WriterTest::TearDown();
    }
    // Creates a one-byte file under the given name and reads it through Ecwauspacken; the name
    // alone decides what the image looks like. g is allocated on failure too, so the caller
    // deletes it in both cases.
    bool Ecwlesen(pvtest::Gelesen*& g, const std::string& name, SInt32 modus, bool& abgebrochen) {
        pvtool::Schreiben(Pfad(name), Bytes{0});
        const FSSpec datei = Spec(name);
        g = new pvtest::Gelesen(Bytes{0}, [&](Bildrec* b, Ptr p, SInt32 l) {
            return Ecwauspacken(b, datei, p, l, modus, nullptr, abgebrochen);
        });
        return g->ok;
    }
    PrvECWFramework attrappe_;
};

TEST_F(WaveletImages, EcwFilesOpenAsColourOrGreyAndTheDialogsAreaAndStepApply) {
    G_origingParameterPtr->Openecwshowdialog = 0;
    // Applied to 40 columns, a step of 3 would leave 13, so the width of 40 expected below shows
    // that the setting has no effect here.
    G_origingParameterPtr->Opendownsamplewavelet = 3;
    bool abgebrochen = false;
    pvtest::Gelesen* g = nullptr;
    ASSERT_TRUE(Ecwlesen(g, "3-40x20.ECW", 1, abgebrochen));
    EXPECT_EQ(g->bild->Bildtiefe, 32);
    EXPECT_EQ(g->bild->Bildbreite, 40);  // whole and unreduced without the dialog
    EXPECT_EQ(g->bild->Formatcode, FourCC(".ECW"));
    auto rgba = g->Bild().rgba;
    // Four bytes per pixel and 40 pixels per line: this is column 5 of the second line, where the
    // framework supplies 5, 1, 7.
    EXPECT_EQ(Bytes(rgba.begin() + 4 * (40 + 5), rgba.begin() + 4 * (40 + 5) + 3), (Bytes{5, 1, 7}));
    delete g;
    // Four bands are treated like one: every band count but three makes the framework deliver
    // equal red, green and blue.
    for (const char* name : {"1-30x10.ecw", "4-30x10.ecw"}) {
        ASSERT_TRUE(Ecwlesen(g, name, 1, abgebrochen)) << name;
        EXPECT_EQ(g->bild->Bildtiefe, 8);
        // The red byte of column 9 in the first line, 2 * 9.
        EXPECT_EQ(g->Bild().rgba[4 * 9], 18);  // grey = the band's value
        delete g;
    }
    // The framework would accept this name, so the refusal has to come from the reader itself.
    ASSERT_FALSE(Ecwlesen(g, "3-40x20.tif", 1, abgebrochen));
    delete g;

    // The dialog: an area typed as 0, 0, 1001, 600 at step 2 gives 500 x 300.
    G_origingParameterPtr->Openecwshowdialog = 1;
    G_origingParameterPtr->Opendownsamplewavelet = 2;
    // The observer runs when the dialog is answered and types the area into items 5 to 8, in the
    // order left, top, right, bottom.
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        for (auto [item, wert] : {std::pair{5, 0}, {6, 0}, {7, 1001}, {8, 600}}) Integersetzen(d, SInt16(item), wert);
    });
    ASSERT_TRUE(Ecwlesen(g, "3-2000x1000.ecw", 0, abgebrochen));
    // 1001 columns at step 2 round down to 500.
    EXPECT_EQ(g->bild->Bildbreite, 500);
    EXPECT_EQ(g->bild->Bildhoehe, 300);
    // The right edge is stored as it was typed, not divided by the step.
    EXPECT_EQ(G_origingParameterPtr->Openecwright, 1001);
    delete g;
    // A typed area outside the image is brought inside it.
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        // Left and right both lie beyond the 200 columns, which leaves a strip 2 wide. The top of
        // -40 rises to 0 and the bottom of 90 stays, so the height is 90.
        for (auto [item, wert] : {std::pair{5, 5000}, {6, -40}, {7, 4000}, {8, 90}}) Integersetzen(d, SInt16(item), wert);
    });
    // At step 1 the size of the result is the size of the area itself.
    G_origingParameterPtr->Opendownsamplewavelet = 1;
    ASSERT_TRUE(Ecwlesen(g, "3-200x100.ecw", 0, abgebrochen));
    EXPECT_EQ(g->bild->Bildbreite, 2);
    EXPECT_EQ(g->bild->Bildhoehe, 90);
    delete g;
    // Cancel: nothing read, the step still stored.
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    // Item 2 is Cancel. The observer is gone by now, so nothing is typed before the answer.
    pv::ui::driver::AnswerNextModal(2);
    // Cleared so that the true expected below can only come from this call.
    abgebrochen = false;
    EXPECT_FALSE(Ecwlesen(g, "3-200x100.ecw", 0, abgebrochen));
    EXPECT_TRUE(abgebrochen);
    EXPECT_EQ(G_origingParameterPtr->Opendownsamplewavelet, 1);
    delete g;
}

TEST_F(WaveletImages, EcwWritesGreyAsOneBandOfBrightnessAndEverythingElseAsRgb) {
    Bildrec* grau = Behalten(pvtest::Testbild(6, 2, 8, [](SInt32 x, SInt32) { return UInt32(x * 40); }));
    // The palette runs from white down to black, so an index i stands for the brightness 255 - i.
    Graustufenpalettesetzen(grau->Bildpalette, 8, true);
    ASSERT_TRUE(Ecweinpacken(grau, grau->Bildgworld, 6, 2, Spec("g.ecw"), 1, nullptr));
    EXPECT_EQ(g_ecwgeschrieben.baender, 1);
    // The indices are 0, 40, 80, 120, 160 and 200, and the band holds 255 minus each. This shows
    // that brightness is written and not the raw index.
    EXPECT_EQ(g_ecwgeschrieben.ersteszeile, (std::vector<float>{255, 215, 175, 135, 95, 55}));
    Bildrec* bunt = Behalten(pvtest::Testbild(6, 2, 8, [](SInt32 x, SInt32) { return UInt32(x); }));
    // Shifting by 10 puts x into the five red bits of a 16-bit pixel and leaves green and blue at
    // 0.
    Bildrec* tief = Behalten(pvtest::Testbild(6, 2, 16, [](SInt32 x, SInt32) { return UInt32(x) << 10; }));
    // The 16-bit image has to come last, because the check after the loop looks at the line it
    // left behind.
    for (Bildrec* b : {bunt, tief}) {
        ASSERT_TRUE(Ecweinpacken(b, b->Bildgworld, 6, 2, Spec("c.ecw"), 1, nullptr));
        EXPECT_EQ(g_ecwgeschrieben.baender, 3);
    }
    // Five bits widen to eight by repeating their top bits at the bottom: 5 becomes 40 | 1 = 41.
    EXPECT_FLOAT_EQ(g_ecwgeschrieben.ersteszeile[5], float((5 << 3) | (5 >> 2)));

    // Without a framework both directions say so.
    PrvSetECWFramework(nullptr);
    pvtest::Messages m;
    EXPECT_FALSE(Ecweinpacken(grau, grau->Bildgworld, 6, 2, Spec("n.ecw"), 1, nullptr));
    EXPECT_NE(m.Text().find("Saving ECW images"), std::string::npos) << m.Text();
    bool abgebrochen = false;
    pvtest::Gelesen* g = nullptr;
    // With a framework this name would open as a 4 x 4 image, so the failure is due to its
    // absence. The reader reports that case as cancelled, too.
    EXPECT_FALSE(Ecwlesen(g, "3-4x4.ecw", 1, abgebrochen));
    EXPECT_TRUE(abgebrochen);
    EXPECT_NE(m.Text().find("Opening ECW images"), std::string::npos) << m.Text();
    delete g;
}

TEST(ImportArea, SizeEstimateAndFrameClamping) {
    const std::string komma(1, Nachkommatrennzeichen());
    using pv::importarea::detail::Groessentext;
    // 40000 x 40000 pixels of 4 bytes are 6,400,000,000 bytes, or 5.96 GB. The count doesn't fit
    // in 32 bits, so the estimate needs a wider type.
    EXPECT_EQ(Groessentext(0, 0, 40000, 40000, 1, false).str(), "5" + komma + "96 GB");
    EXPECT_EQ(Groessentext(0, 0, 4000, 4000, 1, false).str(), "61" + komma + "00 MB");
    // Step 2 leaves 2000 x 2000 pixels, and the last argument makes each one byte: 3.81 MB, shown
    // as whole megabytes. Likewise the 61.04 MB of the line above appear as 61.
    EXPECT_EQ(Groessentext(0, 0, 4000, 4000, 2, true).str(), "3" + komma + "00 MB");
    // Edges given the wrong way round are exchanged before clamping: 90 and 10 become 10 to 90,
    // while 80 and -5 become -5 to 80 and then 0 to 50 in an image 50 high.
    const PrvLongRect r = pv::importarea::detail::Bereichklemmen(90, 80, 10, -5, 100, 50);
    EXPECT_EQ((std::vector<SInt32>{r.left, r.top, r.right, r.bottom}), (std::vector<SInt32>{10, 0, 90, 50}));
}

// ---- RTF and SVG

class TextDocuments : public pvtest::WriterTest {
protected:
    // A skip here keeps the test bodies from running, so they can call the tools without checking
    // for them again.
    void SetUp() override {
        if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/xmllint", "/usr/bin/rsvg-convert"}))
            GTEST_SKIP() << "ImageMagick, xmllint or rsvg-convert is not installed";
        WriterTest::SetUp();
    }
    // Finds the temporary folder by asking for a temporary name and taking its parent, then lists
    // the names in it. Comparing two such sets shows files that were left behind.
    std::set<std::string> Tempinhalt() {
        FSSpec probe{};
        Prvgettempspec(probe, Str255("probe"));
        std::string pfad;
        pv::files::SpecToPath(probe, pfad);
        std::set<std::string> namen;
        for (const auto& e : fs::directory_iterator(fs::path(pfad).parent_path())) namen.insert(e.path().filename());
        return namen;
    }
};

// An opaque pixel as alpha, red, green, blue from the top byte down: (2, 1) gives 0xFF3C320E. The
// channels stay apart while x is at most 8, y at most 5 and x * y * 7 at most 255; larger values
// spill into the next channel, which matters only where colours are compared.
UInt32 Farbwert(SInt32 x, SInt32 y) { return UInt32(255) << 24 | UInt32(x * 30) << 16 | UInt32(y * 50) << 8 | UInt32(x * y * 7); }

TEST_F(TextDocuments, RtfHoldsThePictureAsHexadecimalLinesThatImageMagickDecodes) {
    // 40 bytes fill a line of 80 digits exactly and no line break follows. The 41st byte brings
    // the break with it, so a break is written before further digits and not after a full line.
    for (const auto& [n, soll] : {std::pair{40, std::string(80, '0')}, {41, std::string(80, '0') + "\r\n00"}}) {
        SInt16 datei = 0;
        ASSERT_TRUE(Dateianlegenundoeffnen(Spec("h.txt"), FourCC("PXVN"), FourCC("TEXT"), datei, false, 1));
        const Bytes null(std::size_t(n), 0);
        ASSERT_TRUE(Rtfhexschreiben(datei, null.data(), n, 80, 1, nullptr));
        // Closed before reading, so that all that was written has reached the file.
        ASSERT_EQ(Dateischliessen(datei), noErr);
        const Bytes text = pvtool::Lesen(Pfad("h.txt"));
        EXPECT_EQ(std::string(text.begin(), text.end()), soll) << n;
    }
    Bildrec* b = Behalten(pvtest::Testbild(7, 5, 32, Farbwert));
    ASSERT_TRUE(Rtfeinpacken(b->Bildgworld, 7, 5, Spec("bild.rtf"), 1, nullptr));
    const Bytes rtf = pvtool::Lesen(Pfad("bild.rtf"));
    const std::string text(rtf.begin(), rtf.end());
    const std::string kopf = "{\\rtf\\mac\r\n{\\pict\\macpict\\picw7\\pich5\r\n";
    ASSERT_EQ(text.substr(0, kopf.size()), kopf);
    // The last six characters close the picture group and then the document. The hexadecimal data
    // is what lies between them and the heading.
    ASSERT_EQ(text.substr(text.size() - 6), "}\r\n}\r\n");
    // A PICT file starts with 512 bytes that the picture data in an RTF document lacks;
    // ImageMagick expects them.
    Bytes pict(512, 0);
    std::string hex;
    for (char c : text.substr(kopf.size(), text.size() - 6 - kopf.size()))
        if (c != '\r' && c != '\n') hex += c;
    // Two digits make one byte. An odd digit at the end would be left out.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) pict.push_back(UInt8(std::stoi(hex.substr(i, 2), nullptr, 16)));
    pvtool::Schreiben(Pfad("bild.pict"), pict);
    const pvtest::Rgbabild magick = pvtest::ImageMagickRgba("pict:" + Pfad("bild.pict"), box_.Path("work"));
    EXPECT_EQ(pvtest::Abweichung(magick, {7, 5, pvtest::Erwartetrgba(b, 32, 7, 5, Farbwert, false)}, false), 0);
}

TEST_F(TextDocuments, SvgDocumentsParseAndDrawLikeTheSourceLeavingNoTemporaryFile) {
    Bildrec* b = Behalten(pvtest::Testbild(9, 4, 32, Farbwert));
    const pvtest::Rgbabild soll{9, 4, pvtest::Erwartetrgba(b, 32, 9, 4, Farbwert, false)};
    const std::set<std::string> vorher = Tempinhalt();
    // The name holds characters that XML reserves, and 0x8E, which is é in Mac Roman and has to
    // appear as the Unicode reference &#xE9;. The escape \x8E ends at the <, since that is no
    // hexadecimal digit.
    const Str255 name("a&b \x8E<\"x\".svg");
    // Each pass overwrites bild.svg. Method 2 may differ from the source by 1 and method 0 by 8,
    // while method 1 is compared just with the picture embedded in its own document.
    for (SInt32 methode : {2, 0, 1}) {
        SCOPED_TRACE(methode);
        G_origingParameterPtr->Savesvgmethod = methode;
        ASSERT_TRUE(Svgeinpacken(b, b->Bildgworld, 9, 4, Spec("bild.svg"), name, 1, nullptr));
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/xmllint", "--noout", Pfad("bild.svg")}));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/rsvg-convert", Pfad("bild.svg"), "-o", Pfad("gezeichnet.png")}));
        const pvtest::Rgbabild ist = pvtest::ImageMagickRgba(Pfad("gezeichnet.png"), box_.Path("work"));
        const Bytes svg = pvtool::Lesen(Pfad("bild.svg"));
        const std::string text(svg.begin(), svg.end());
        EXPECT_NE(text.find("<image id=\"a&#x26;b &#xE9;&#x3C;&#x22;x&#x22;.svg\" width=\"9\" height=\"4\""),
                  std::string::npos);
        // Drawn as the embedded picture decodes, and for PNG and GIF as the source.
        const std::size_t anfang = text.find("base64,") + 7;
        Bytes eingebettet;
        ASSERT_TRUE(pv::prefs::Base64Decode(text.substr(anfang, text.find('"', anfang) - anfang), eingebettet));
        pvtool::Schreiben(Pfad("eingebettet"), eingebettet);
        EXPECT_LE(pvtest::Abweichung(ist, pvtest::ImageMagickRgba(Pfad("eingebettet"), box_.Path("work")), false), 2);
        if (methode != 1) EXPECT_LE(pvtest::Abweichung(ist, soll, false), methode == 0 ? 8 : 1);
        // These ten characters include the single carriage return that ends the document.
        EXPECT_EQ(text.substr(text.size() - 10), "\"/></svg>\r");
    }
    // Checked after all three methods, so a file left behind by any of them shows up.
    EXPECT_EQ(Tempinhalt(), vorher);
    std::set<std::string> ziele;
    for (const auto& e : fs::directory_iterator(box_.Path("work"))) ziele.insert(e.path().filename());
    // Proves that the listing is of the folder written to; otherwise the loop below could pass on
    // an empty set.
    EXPECT_EQ(ziele.count("bild.svg"), 1u);
    for (const std::string& n : ziele) EXPECT_EQ(n.find("tmp"), std::string::npos) << n;
}

// ---- 4D, BAYO, D-Note, IBL/QTL

TEST(SmallPictures, FourDFilesOfferThreePicturesAndRefuseAnEmptyThird) {
    Bytes d;
    // Three different widths, so that the width of the result tells which picture was read.
    std::vector<SInt32> breiten = {3, 5, 8};
    for (std::size_t i = 0; i < 3; ++i) {
        Bildrec* b = pvtest::Testbild(breiten[i], 2, 32, Farbwert);
        Handle pict = Picthandleerzeugenpixmap(b->Bildgworld, 1);
        ASSERT_NE(pict, nullptr);
        const Size n = GetHandleSize(pict);
        // Each picture is stored as one tag byte, its length as four bytes with the highest first,
        // and then the PICT data. The data is copied into d before the handle is disposed of.
        d.push_back(i == 1 ? 0x55 : 6);
        for (int s = 24; s >= 0; s -= 8) d.push_back(UInt8(n >> s));
        d.insert(d.end(), *pict, *pict + n);
        DisposeHandle(pict);
        Fensterinhaltloeschen(b);
    }
    Seitenzaehlerrec zaehler;
    // Pages count from 0, so 2 selects the third picture, the one 8 wide.
    zaehler.seite = 2;
    pvtest::Gelesen g(d, [&](Bildrec* b, Ptr p, SInt32 l) { return _4dauspacken(b, p, l, 0, nullptr, &zaehler); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 8);
    EXPECT_EQ(g.bild->Seitenanzahl, 3);
    EXPECT_EQ(g.bild->Formatcode, FourCC("4dda"));
    // The length of the third picture now reaches one byte past the end. The file is refused
    // although the first two pictures are complete.
    Bytes kurz(d.begin(), d.end() - 1);
    pvtest::Gelesen k(kurz, [&](Bildrec* b, Ptr p, SInt32 l) { return _4dauspacken(b, p, l, 1, nullptr, nullptr); });
    EXPECT_FALSE(k.ok);
}

TEST(SmallPictures, BayoTilesDecodeRunsFromTheBottomLineUp) {
    // Count bytes 0x21 0x00 (2, 1, 0), flags 0xA0 (repeat, copy, repeat).
    const Bytes zeile = {0x80, 3, 0x21, 0x00, 0xA0, 7, 1, 2, 9};
    UInt8 aus[8] = {};
    SInt64 pos = 0;
    ASSERT_TRUE(pv::smallpictures::detail::Bayozeiledekodieren(zeile.data(), SInt64(zeile.size()), pos, aus, 6));
    // The counts are one less than the run lengths: 2, 1, 0 mean three, two and one pixels. So 7
    // is repeated three times, 1 and 2 are copied, and 9 comes once.
    EXPECT_EQ(Bytes(aus, aus + 6), (Bytes{7, 7, 7, 1, 2, 9}));
    // The position ends right behind the line, where the next one would begin.
    EXPECT_EQ(pos, SInt64(zeile.size()));
    // Five 2 x 2 tiles: 2 x 2 of them, each a literal line (its bottom row) and a type-3 line.
    Bytes d(48, 0);
    std::copy_n("BAYO", 4, d.begin());
    Le32(d, 8, 1);
    // The field at 44 holds the offset of the block that follows the 48-byte heading; the two have
    // to agree if either is moved.
    Le32(d, 44, 48);
    d.resize(48 + 796, 0);
    Le32(d, 48 + 16, 2);
    Le32(d, 48 + 20, 2);
    Le32(d, 48 + 24, 5);
    d.resize(d.size() + 20, 0);
    // Each tile takes six bytes: a literal line with its two pixels, then a line starting with
    // 0xC0 that comes out as zeros here. Tile 1 holds 11 and 12.
    for (UInt8 t = 0; t < 4; ++t) d.insert(d.end(), {0x00, 0, UInt8(10 * t + 1), UInt8(10 * t + 2), 0xC0, 0});
    pvtest::Gelesen g(d, [](Bildrec* b, Ptr p, SInt32 l) { return Bayoauspacken(b, p, l, 1, nullptr); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 4);
    EXPECT_EQ(g.bild->Bildhoehe, 4);
    std::vector<int> indizes;
    pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { indizes.push_back(p.index); });
    // Tiles run from left to right and from the top down, but the lines inside a tile from the
    // bottom up. So the zeros of tiles 0 and 1 form the first row, and 1, 2, 11, 12 the second.
    EXPECT_EQ(indizes, (std::vector<int>{0, 0, 0, 0, 1, 2, 11, 12, 0, 0, 0, 0, 21, 22, 31, 32}));
    // Everything else in the file stays valid, so the refusal rests on the entry count alone.
    for (UInt32 eintraege : {0u, 9u}) {
        Le32(d, 8, eintraege);
        pvtest::Gelesen n(d, [](Bildrec* b, Ptr p, SInt32 l) { return Bayoauspacken(b, p, l, 1, nullptr); });
        EXPECT_FALSE(n.ok);
    }
}

TEST(SmallPictures, DNotePagesDrawPenStrokesOnlyWhileThePenIsDown) {
    Bytes d(64, 0);
    std::copy_n("UEDY", 4, d.begin());
    std::copy_n("HARD", 4, d.begin() + 8);
    // The byte at 22 comes back as the resolution, and the fields at 24 and 28 make the page 20 x
    // 10.
    d[22] = 200;
    Le32(d, 24, 20);
    Le32(d, 28, 10);
    // One record is eight bytes: a command, x, y and five zeros.
    auto satz = [&](UInt8 befehl, UInt8 x, UInt8 y) { d.insert(d.end(), {befehl, x, y, 0, 0, 0, 0, 0}); };
    satz(0xA1, 2, 2);
    satz(0xA1, 10, 2);
    // Lifts the pen. The next record then just sets a new starting point at 5, 5, and the one
    // after it draws from there to 8, 5.
    satz(0xE0, 0, 5);
    satz(0xA5, 5, 5);
    satz(0xA5, 8, 5);
    pvtest::Gelesen g(d, [](Bildrec* b, Ptr p, SInt32 l) { return Dntauspacken(b, p, l, 1); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Aufloesungx, 200);
    EXPECT_EQ(g.bild->Formatname.str(), "D-Note");
    const auto rgba = g.Bild().rgba;
    // The 20 is the page width set above and has to change with it.
    auto farbe = [&](int x, int y) { return Bytes(rgba.begin() + 4 * (y * 20 + x), rgba.begin() + 4 * (y * 20 + x) + 3); };
    EXPECT_EQ(farbe(2, 2), (Bytes{0, 0, 0}));
    EXPECT_EQ(farbe(10, 2), (Bytes{0, 0, 0}));
    // The stroke includes its end point at 10, 2 and stops there.
    EXPECT_EQ(farbe(11, 2), (Bytes{255, 255, 255}));
    EXPECT_EQ(farbe(3, 5), (Bytes{255, 255, 255}));  // the pen was up from 0, 5 to 5, 5
    // Strokes of 0xA5 are red, those of 0xA1 black.
    EXPECT_EQ(farbe(6, 5), (Bytes{255, 0, 0}));
}

class IblQtl : public pvtest::WriterTest {};

TEST_F(IblQtl, PixelsKeepOneAlphaBitAndFiveBitsAColour) {
    // Width 2 and height 1, highest byte first, then two bytes per pixel. 0xFFFF is opaque white.
    // 0x7C00 has the alpha bit clear and all five red bits set, which gives 255, 0, 0 with opacity
    // 0.
    Bytes d = {0, 0, 0, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0x7C, 0x00};
    pvtest::Gelesen g(d, [](Bildrec* b, Ptr p, SInt32 l) { return Ibl_qtl_auspacken(b, p, l, Str255("a.ibl"), 1, nullptr); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC(".IBL"));
    EXPECT_EQ(g.Bild().rgba, (Bytes{255, 255, 255, 255, 255, 0, 0, 0}));
    // Half of the second pixel is missing, so the whole file is refused.
    d.pop_back();
    pvtest::Gelesen k(d, [](Bildrec* b, Ptr p, SInt32 l) { return Ibl_qtl_auspacken(b, p, l, Str255("a.qtl"), 1, nullptr); });
    EXPECT_FALSE(k.ok);

    Bildrec* rot = Behalten(pvtest::Testbild(1, 1, 32, [](SInt32, SInt32) { return 0xFFFF0000u; }));
    ASSERT_TRUE(Ibl_qtl_einpacken(rot, rot->Bildgworld, 1, 1, Spec("r.qtl"), 1, nullptr, 0));
    // The alpha bit 0x8000 and full red 0x7C00 together are 0xFC00.
    EXPECT_EQ(pvtool::Lesen(Pfad("r.qtl")), (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 0xFC, 0x00}));
    // An indexed image is written from its colours; with an alpha channel
    // the opacity of each pixel counts.
    Bildrec* b = Behalten(pvtest::Testbild(3, 2, 8, [](SInt32 x, SInt32 y) { return UInt32(x * 80 + y); }));
    ASSERT_TRUE(Ibl_qtl_einpacken(b, b->Bildgworld, 3, 2, Spec("b.ibl"), 1, nullptr, 1));
    pvtest::Gelesen z(pvtool::Lesen(Pfad("b.ibl")),
                      [](Bildrec* r, Ptr p, SInt32 l) { return Ibl_qtl_auspacken(r, p, l, Str255("b.IBL"), 1, nullptr); });
    ASSERT_TRUE(z.ok);
    EXPECT_EQ(z.bild->Alphagworld, nullptr);
    // Five bits per colour drop the low three bits, which can change a value by up to 7.
    EXPECT_LE(pvtest::Abweichung(z.Bild(), {3, 2, pvtest::Erwartetrgba(b, 8, 3, 2, [](SInt32 x, SInt32 y) {
                                                return UInt32(x * 80 + y);
                                            }, false)}),
              7);
}

// ---- IM

TEST(ImPictures, RowsPackIntoRepeatAndLiteralRuns) {
    // Builds a row of opaque grey pixels with the alpha byte first, the order the encoder takes.
    // In its output alpha comes last.
    auto pixel = [](std::initializer_list<UInt8> werte) {
        Bytes z;
        for (UInt8 w : werte) z.insert(z.end(), {255, w, w, w});
        return z;
    };
    Bytes steuer, daten;
    const Bytes zeile = pixel({1, 1, 1, 2, 3, 3});
    pv::impicture::detail::Imzeilekodieren(zeile.data(), 6, steuer, daten);
    // The low seven bits hold the run length less one, and the top bit marks a literal run. 0x02
    // repeats the 1 three times, 0x81 copies 2 and 3, and 0x80 copies the last 3: six pixels from
    // four stored ones. The equal pair at the end is not stored as a repeat.
    EXPECT_EQ(steuer, (Bytes{0x02, 0x81, 0x80}));
    EXPECT_EQ(daten, (Bytes{1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 3, 3, 3, 255}));
    steuer.clear();
    daten.clear();
    Bytes gleich;
    for (int i = 0; i < 300; ++i) gleich.insert(gleich.end(), {0, 9, 9, 9});
    pv::impicture::detail::Imzeilekodieren(gleich.data(), 300, steuer, daten);
    // A run holds at most 128 pixels, so 300 equal ones split into 128 + 128 + 44, and 44 - 1 is
    // 0x2B.
    EXPECT_EQ(steuer, (Bytes{0x7F, 0x7F, 0x2B}));
}

class ImFiles : public pvtest::WriterTest {};

TEST_F(ImFiles, WrittenPicturesReadBackWithTheirAlpha) {
    ASSERT_TRUE(Imeinpacken(Behalten(pvtest::Testbild(1, 1, 32, Farbwert))->Bildgworld, 1, 1, Spec("p.im"), 1, nullptr));
    const Bytes eins = pvtool::Lesen(Pfad("p.im"));
    // 2118 bytes of heading, four for the pixel and one control byte.
    ASSERT_EQ(eins.size(), 2118u + 4 + 1);
    EXPECT_EQ(Le32an(eins, 2110), 256u);
    // The end of the pixel data, 2118 + 4, which is where the control bytes begin.
    EXPECT_EQ(Le32an(eins, 2114), 2122u);
    EXPECT_EQ(eins.back(), 0x80);
    // The pixel end past 65,535: both halves of the 32-bit field.
    ASSERT_TRUE(Imeinpacken(Behalten(pvtest::Testbild(200, 100, 32, Farbwert))->Bildgworld, 200, 100, Spec("g.im"), 1,
                            nullptr));
    // 2118 + 80,000 = 82,118. The expected value counts four bytes for every pixel, so this image
    // must not contain repeat runs.
    EXPECT_EQ(Le32an(pvtool::Lesen(Pfad("g.im")), 2114), 2118u + 4 * 200 * 100);

    // Columns come in pairs of equal colour, but columns 2 and 3 differ in alpha, so a run that
    // compared colour alone would spoil the opacity. From column 3 on the opacity is 0, 40 and 80
    // in the three rows.
    auto wert = [](SInt32 x, SInt32 y) { return UInt32(x < 3 ? 255 : 40 * y) << 24 | UInt32(x / 2 * 70) << 16 | UInt32(y * 90); };
    Bildrec* b = Behalten(pvtest::Testbild(7, 3, 32, wert));
    ASSERT_TRUE(Imeinpacken(b->Bildgworld, 7, 3, Spec("bild.im"), 1, nullptr));
    Bytes datei = pvtool::Lesen(Pfad("bild.im"));
    pvtest::Gelesen g(datei, [](Bildrec* r, Ptr p, SInt32 l) { return Imauspacken(r, p, l, 1, Str255("bild.IM"), nullptr); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC(".IM "));
    ASSERT_NE(g.bild->Alphagworld, nullptr);
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), {7, 3, pvtest::Erwartetrgba(b, 32, 7, 3, wert, true)}), 0);
    // The rest of the file is unchanged, so the reader has to notice the altered beginning.
    std::swap(datei[0], datei[1]);
    pvtest::Gelesen n(datei, [](Bildrec* r, Ptr p, SInt32 l) { return Imauspacken(r, p, l, 1, Str255("bild.im"), nullptr); });
    EXPECT_FALSE(n.ok);
}

// ---- Files handed to decoders

class DecoderFiles : public pvtest::WriterTest {};

TEST_F(DecoderFiles, HdPhotoFilesOfTheReferenceEncoderOpen) {
    if (!pvtool::AlleVorhanden({"/usr/bin/JxrEncApp", pvtool::kConvert})) GTEST_SKIP() << "jxrlib tools are not installed";
    // TrueColor keeps ImageMagick from writing a palette, and BMP3 gives a bitmap without alpha.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "24x16", "gradient:red-blue", "-type", "TrueColor",
                                    "BMP3:" + Pfad("quelle.bmp")}));
    for (const char* name : {"photo.wdp", "photo.jxr"}) {
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/JxrEncApp", "-i", Pfad("quelle.bmp"), "-o", Pfad(name), "-q", "1"}));
        const FSSpec datei = Spec(name);
        // The single byte is a filler: the picture comes from the file that datei names.
        pvtest::Gelesen g(Bytes{0}, [&](Bildrec* b, Ptr p, SInt32 l) { return Wmpauspacken(b, p, l, datei, 1, nullptr); });
        ASSERT_TRUE(g.ok) << name;
        EXPECT_LE(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(Pfad("quelle.bmp"), box_.Path("work")), false), 2);
        EXPECT_EQ(g.bild->Alphagworld, nullptr) << name;  // an opaque file gets no alpha channel
    }
    // BGRA (8-bit, from a 32-bit BMP) and RGBA (16-bit, from a TIFF) keep
    // their opacity as JxrDecApp decodes it (the 16-bit samples within one
    // level: their high byte).
    if (pvtool::Vorhanden("/usr/bin/JxrDecApp")) {
        // One case per pixel format: the source file, the number handed to the encoder with -c,
        // the options for writing the source, and the largest difference allowed.
        const struct {
            const char* quelle;
            const char* format;
            std::vector<std::string> art;
            int grenze;
        } faelle[] = {{"alpha.bmp", "22", {"-depth", "8", "-define", "bmp:format=bmp4"}, 0},
                      {"alpha.tif", "23", {"-depth", "16", "-compress", "none"}, 1}};
        for (const auto& f : faelle) {
            // The fixed seed gives the same picture on every run. Opacity grows from 0 in column 0
            // to 32/33 in the last, so no pixel is fully opaque. Neither 33 nor 21 is a multiple
            // of the 16-pixel blocks that JPEG XR works in.
            std::vector<std::string> machen{pvtool::kConvert, "-size", "33x21", "-seed", "5", "plasma:fractal", "-alpha",
                                            "set", "-channel", "A", "-fx", "i/w", "+channel"};
            machen.insert(machen.end(), f.art.begin(), f.art.end());
            // The output name has to be the last argument, after the options of the case.
            machen.push_back(Pfad(f.quelle));
            ASSERT_TRUE(pvtool::Ausfuehren(machen));
            const std::string jxr = std::string("alpha") + f.format + ".jxr";
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/JxrEncApp", "-i", Pfad(f.quelle), "-o", Pfad(jxr), "-c", f.format}));
            // The comparison is with this decoded file and not with the source, so losses in
            // encoding don't count against the reader.
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/JxrDecApp", "-i", Pfad(jxr), "-o", Pfad(jxr + ".tif")}));
            const FSSpec datei = Spec(jxr);
            pvtest::Gelesen g(Bytes{0}, [&](Bildrec* b, Ptr p, SInt32 l) { return Wmpauspacken(b, p, l, datei, 1, nullptr); });
            ASSERT_TRUE(g.ok) << jxr;
            EXPECT_NE(g.bild->Alphagworld, nullptr) << jxr;
            EXPECT_LE(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(Pfad(jxr + ".tif"), box_.Path("work")), true),
                      f.grenze)
                << jxr;
        }
    }
    // A hundred equal bytes are no ArtRage picture, and x.ptg is not created here, so the reader
    // has to fail.
    pvtest::Gelesen a(Bytes(100, 7), [&](Bildrec* b, Ptr p, SInt32 l) { return Artrageauspacken(b, p, l, 1, nullptr, Spec("x.ptg")); });
    EXPECT_FALSE(a.ok);
}

}  // namespace
