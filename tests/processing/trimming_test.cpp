// Trimming to content: bounding boxes judged by ImageMagick's -trim on
// images with solid borders, and the rules of the background test (depths,
// tolerances, trim colours, transparency, sides, margin, normalising).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "prefs/Parameterrec.h"
#include "processing/Trimming.h"
#include "raw_pixels.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "records/Bildrec.h"

namespace fs = std::filesystem;

namespace {

// Multiplying a byte by 257 copies it into both halves of the 16-bit channel, so 0xF5 becomes
// 0xF5F5 and 0xFF becomes 0xFFFF; pure white and black stay exact.
RGBColor Farbe(UInt32 rgb) {
    return RGBColor{static_cast<unsigned short>((rgb >> 16 & 0xFF) * 257),
                    static_cast<unsigned short>((rgb >> 8 & 0xFF) * 257), static_cast<unsigned short>((rgb & 0xFF) * 257)};
}

// Edges in pixels, left, top, right, bottom, with right and bottom exclusive: a whole 40 x 30
// image is {0, 0, 40, 30}, and a box with o == u holds nothing.
struct Rechteck {
    SInt32 l, o, r, u;
    bool operator==(const Rechteck&) const = default;
};
// Lets a failed EXPECT_EQ print both boxes as readable corners.
std::ostream& operator<<(std::ostream& s, const Rechteck& r) {
    return s << "(" << r.l << "," << r.o << ")-(" << r.r << "," << r.u << ")";
}

// Keeps the images, the settings copy and the scratch directory of one test together, so that
// TearDown can undo whatever the test set up.
class Trimming : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests write to the global settings record, so the whole record is kept here. The
        // fields zeroed below would otherwise let a margin, a trim colour or the transparency
        // option change the expected boxes.
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Addmarginafterminimum = 0;
        G_origingParameterPtr->Edittrimcolor1 = 0;
        G_origingParameterPtr->Edittrimcolor2 = 0;
        G_origingParameterPtr->Editcroptransparentparts = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = gespeichert_;
        // The buffers and the colour table are reached through the record, so they go before the
        // record itself.
        for (Bildrec*& b : bilder_) {
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeCTab(&b->Bildfarbtabelle);
            PrvDisposeGWorld(&b->Alphagworld);
            Disposebildptr(b);
        }
        // An empty name means Ordner() was not called and there is no directory to remove.
        if (!ordner_.empty()) fs::remove_all(ordner_);
    }

    // An image of the depth with every pixel set to the raw value `wert`.
    Bildrec* Neu(int tiefe, SInt32 breite, SInt32 hoehe, UInt32 wert, const std::vector<UInt32>& palette = {}) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        // Registered before the buffer is made, so TearDown still frees the record when a later
        // check fails.
        bilder_.push_back(b);
        // With the default empty palette this copies nothing and the entries stay as the two
        // initialising calls left them.
        for (std::size_t i = 0; i < palette.size(); ++i) b->Bildpalette[i] = Farbe(palette[i]);
        b->Bildtiefe = tiefe, b->Bildbreite = breite, b->Bildhoehe = hoehe;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function must return the image.
        EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, breite, hoehe, SInt16(tiefe), b->Bildpalette, &b->Bildfarbtabelle), 0);
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, wert);
        b->Dateispec = FSSpec{};
        // AllBackgroundFailsAndAlertsOnlyWhenAsked looks for this name in the alert's text.
        b->Dateispec.name = Str255("border.png");
        return b;
    }
    // An 8-bit alpha channel (black opaque) with the grey level `grau`.
    void Alpha(Bildrec* b, UInt8 grau) {
        // A failure here leaves just this helper; the calling test runs on.
        ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, b->Bildbreite, b->Bildhoehe, 8, nullptr), 0);
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x) pvtest::Rohwertsetzen(b->Alphagworld, x, y, grau);
    }

    // Runs Minimum on a copy of the rectangle, which it narrows in place, and returns that copy.
    // The four entries of `seiten` are left, right, top and bottom, and the default trims on each
    // of them.
    static Rechteck Trim(Bildrec* b, SInt32 toleranz = 0, Rechteck r = {}, bool alert = false,
                         const SInt32 (&seiten)[4] = {1, 1, 1, 1}) {
        // An all-zero rectangle stands for the whole image, so a test cannot ask for {0, 0, 0, 0}
        // itself.
        if (r == Rechteck{}) r = {0, 0, b->Bildbreite, b->Bildhoehe};
        const bool ok = Minimum(b, r.l, r.o, r.r, r.u, alert, toleranz, seiten[0], seiten[1], seiten[2], seiten[3]);
        // Checked on each call: the result is true exactly when the box that comes back has both
        // width and height.
        EXPECT_EQ(ok, r.l < r.r && r.o < r.u);
        return r;
    }

    // Creates the directory on first use and returns the same path afterwards. mkdtemp writes the
    // final name into its argument, hence the local array instead of a literal.
    std::string Ordner() {
        if (ordner_.empty()) {
            char tmpl[] = "/tmp/pv-trim-XXXXXX";
            EXPECT_NE(mkdtemp(tmpl), nullptr);
            ordner_ = tmpl;
        }
        return ordner_;
    }

    std::vector<Bildrec*> bilder_;
    Parameterrec gespeichert_;
    std::string ordner_;
};

// What ImageMagick's -trim keeps of a PPM of the image's colours: the size
// and page offset of the trimmed image.
Rechteck Imagemagickbox(const std::string& ppm) {
    // Turns size and offset into edges. For the first case of the test below, width 30, height 23
    // and offset 3, 5 give {3, 5, 33, 28}. The offsets are printed with a sign, which %d accepts.
    std::string text;
    EXPECT_TRUE(pvtool::Programm({pvtool::kConvert, ppm, "-trim", "-format", "%w %h %X %Y", "info:"}, text));
    int w = 0, h = 0, x = 0, y = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d %d %d %d", &w, &h, &x, &y), 4) << text;
    return {x, y, x + w, y + h};
}

TEST_F(Trimming, AgreesWithImageMagickOnSolidBorders) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    struct Fall {
        int tiefe;
        SInt32 breite, hoehe;
        SInt32 links, oben, rechts, unten;  // border widths
        UInt32 rand;                         // border colour
    };
    // The borders are uneven on purpose, so that swapped sides show up; the case with four zero
    // borders must keep the full 40 x 30.
    const Fall faelle[] = {
        {32, 40, 30, 3, 5, 7, 2, 0xFFFFFF},   {32, 40, 30, 0, 0, 0, 0, 0x000000},
        {32, 33, 21, 10, 0, 0, 4, 0x2060A0},  {32, 17, 50, 0, 12, 9, 0, 0xFF0000},
        {32, 25, 25, 12, 12, 12, 12, 0x808080}, {8, 40, 30, 6, 1, 2, 9, 0x00FF00},
        {8, 64, 8, 31, 2, 1, 3, 0x102030},    {4, 29, 13, 4, 3, 8, 5, 0xFFFFFF},
        {1, 45, 20, 9, 2, 17, 6, 0xFFFFFF},   {16, 30, 30, 2, 8, 4, 6, 0x8040F8},
    };
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 zufall(5);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.tiefe << " bits, " << f.breite << "x" << f.hoehe << " borders "
                                        << f.links << "," << f.oben << "," << f.rechts << "," << f.unten);
        // 2, 16 or 256 entries at 1, 4 or 8 bits; 0 marks the depths whose pixels hold their
        // colour directly.
        const int farben = f.tiefe <= 8 ? 1 << f.tiefe : 0;
        std::vector<UInt32> palette;
        // Index 0 is the border. The low bit set in the other entries keeps them apart from a
        // border with an even blue value, such as 0x00FF00 or 0x102030.
        for (int i = 0; i < farben; ++i) palette.push_back(i == 0 ? f.rand : (UInt32(zufall()) & 0xFFFFFF) | 0x01);
        // The raw pixel value of a colour. At 16 bits the top five bits of each channel are
        // packed: 0x8040F8 gives 16, 8 and 31, thus 0x411F. At indexed depths it is used for the
        // border alone, which is index 0.
        auto roh = [&](UInt32 rgb) -> UInt32 {
            if (f.tiefe == 32) return rgb;
            if (f.tiefe == 16) return ((rgb >> 19 & 31) << 10) | ((rgb >> 11 & 31) << 5) | (rgb >> 3 & 31);
            return 0;
        };
        Bildrec* b = Neu(f.tiefe, f.breite, f.hoehe, roh(f.rand), palette);
        b->Hintergrundfarbe = Farbe(f.rand);
        b->Hintergrundindex = 0;
        // Content: any colour but the border's.
        for (SInt32 y = f.oben; y < f.hoehe - f.unten; ++y)
            for (SInt32 x = f.links; x < f.breite - f.rechts; ++x) {
                UInt32 v;
                if (f.tiefe <= 8) {
                    // Gives 1 to farben - 1, never the border's index 0; at 1 bit the result can
                    // only be 1.
                    v = 1 + UInt32(zufall()) % UInt32(farben - 1);
                } else {
                    v = roh(UInt32(zufall()) & 0xFFFFFF);
                    // A random colour may hit the border's raw value; flipping the lowest bit
                    // makes it content again. Without this, a content row or column could blend
                    // into the border and the box would shrink.
                    if (v == roh(f.rand)) v ^= 1;
                }
                pvtest::Rohwertsetzen(b->Bildgworld, x, y, v);
            }
        // The same pixels as a PPM, with the colours the raw values show.
        std::string ppm = "P6\n" + std::to_string(f.breite) + " " + std::to_string(f.hoehe) + "\n255\n";
        for (SInt32 y = 0; y < f.hoehe; ++y)
            for (SInt32 x = 0; x < f.breite; ++x) {
                // Read back from the buffer instead of reusing the values drawn above, so
                // ImageMagick judges the pixels that Minimum sees.
                const UInt32 v = pvtest::Rohwert(b->Bildgworld, x, y);
                UInt32 rgb = v & 0xFFFFFF;
                if (f.tiefe <= 8) rgb = palette[v];
                if (f.tiefe == 16) {
                    // Widens five bits to eight by repeating the top bits: 31 becomes 255 and 16
                    // becomes 132. Different five-bit values stay different, so no content turns
                    // into border colour in the PPM.
                    auto w = [](UInt32 c) { return (c << 3) | (c >> 2); };
                    rgb = w(v >> 10 & 31) << 16 | w(v >> 5 & 31) << 8 | w(v & 31);
                }
                ppm += char(rgb >> 16), ppm += char(rgb >> 8), ppm += char(rgb);
            }
        const std::string pfad = Ordner() + "/bild.ppm";
        pvtool::Schreiben(pfad, std::vector<UInt8>(ppm.begin(), ppm.end()));
        const Rechteck erwartet = Imagemagickbox(pfad);
        // First ImageMagick's box is held against the borders the image was built with, then
        // Minimum's box against ImageMagick's. A failure marked "the judge" therefore points to
        // the test image or the tool, not to the trimming.
        EXPECT_EQ(erwartet, (Rechteck{f.links, f.oben, f.breite - f.rechts, f.hoehe - f.unten})) << "the judge";
        EXPECT_EQ(Trim(b), erwartet);
    }
}

TEST_F(Trimming, AllBackgroundFailsAndAlertsOnlyWhenAsked) {
    Bildrec* b = Neu(32, 12, 9, 0xFFFFFF);
    b->Hintergrundfarbe = Farbe(0xFFFFFF);
    for (const bool alert : {false, true}) {
        std::FILE* echo = std::tmpfile();
        // Alerts are echoed into a temporary file, where the test can read whether one came up and
        // what it said.
        pv::alerts::SetEchoStream(echo);
        const Rechteck r = Trim(b, 0, {}, alert);
        // Detached before the file is closed below, so that no later alert writes to a closed
        // stream.
        pv::alerts::SetEchoStream(nullptr);
        EXPECT_EQ(r.o, r.u);
        // The stream was written to, and C requires repositioning before it is read.
        std::rewind(echo);
        char zeile[512] = {};
        // fgets returns null on an empty file, which here means that no alert was shown.
        const bool gemeldet = std::fgets(zeile, sizeof zeile, echo) != nullptr;
        std::fclose(echo);
        EXPECT_EQ(gemeldet, alert) << zeile;
        if (gemeldet) EXPECT_NE(std::string(zeile).find("border.png"), std::string::npos) << zeile;
    }
}

// Sides, margin and the given rectangle: a 20 x 20 white image with one black
// pixel block at (8..11, 6..9).
TEST_F(Trimming, SidesMarginAndNormalising) {
    struct Fall {
        const char* was;
        Rechteck ein;
        SInt32 seiten[4];  // left, right, top, bottom
        SInt16 rand;
        Rechteck aus;
    };
    // With margin 2 the block's box {8, 6, 12, 10} grows to {6, 4, 14, 12}. With margin 4 it would
    // be {4, 2, 16, 14}, but it is held inside the given {5, 5, 15, 13}. With no side chosen, the
    // margin of 5 has no effect.
    const Fall faelle[] = {
        {"all sides", {0, 0, 20, 20}, {1, 1, 1, 1}, 0, {8, 6, 12, 10}},
        {"reversed rectangle is normalised", {20, 20, 0, 0}, {1, 1, 1, 1}, 0, {8, 6, 12, 10}},
        {"left and top only", {0, 0, 20, 20}, {1, 0, 1, 0}, 0, {8, 6, 20, 20}},
        {"no side: the normalised input", {18, 17, 2, 1}, {0, 0, 0, 0}, 5, {2, 1, 18, 17}},
        {"margin", {0, 0, 20, 20}, {1, 1, 1, 1}, 2, {6, 4, 14, 12}},
        {"margin clamped to the given rectangle", {5, 5, 15, 13}, {1, 1, 1, 1}, 4, {5, 5, 15, 13}},
        {"rectangle beyond the image", {-10, -4, 30, 25}, {1, 1, 1, 1}, 0, {8, 6, 12, 10}},
    };
    Bildrec* b = Neu(32, 20, 20, 0xFFFFFF);
    b->Hintergrundfarbe = Farbe(0xFFFFFF);
    for (SInt32 y = 6; y < 10; ++y)
        for (SInt32 x = 8; x < 12; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, 0);
    for (const Fall& f : faelle) {
        // The margin is not an argument of Minimum; it is taken from the settings record, so it
        // has to be set before each call.
        G_origingParameterPtr->Addmarginafterminimum = f.rand;
        EXPECT_EQ(Trim(b, 0, f.ein, false, f.seiten), f.aus) << f.was;
    }
}

// What counts as background: tolerances by depth, the trim colours, the top
// bit of 16-bit pixels and transparency.
TEST_F(Trimming, BackgroundRules) {
    // A 9 x 9 image of the border colour with a 3 x 3 centre of `mitte`:
    // trimmed to the centre when the centre is content, else not found.
    struct Fall {
        const char* was;
        int tiefe;
        UInt32 rand, mitte;  // raw values (indexes at 8 bits)
        SInt32 toleranz;
        bool inhalt;
    };
    // Palette: 0 white, 1 at distance 30 from white, 2 at distance 29.
    const std::vector<UInt32> palette{0xFFFFFF, 0xF5F5F5, 0xF6F5F5};
    // Distance is the sum of the channel differences: 0xF5F5F5 is 10 + 10 + 10 = 30 from white. At
    // tolerance 10, a palette entry at 30 is already content, while a 32-bit pixel at 30 is still
    // background and 31 is content. The 16-bit distances count in five-bit steps: 0x7FFC has blue
    // 28 against 31, thus 3.
    const Fall faelle[] = {
        {"palette entry at distance 30, tolerance 10", 8, 0, 1, 10, true},
        {"palette entry at distance 29, tolerance 10", 8, 0, 2, 10, false},
        {"palette entry, tolerance 0", 8, 0, 2, 0, true},
        {"32-bit pixel at distance 30, tolerance 10", 32, 0xFFFFFF, 0xF5F5F5, 10, false},
        {"32-bit pixel at distance 31, tolerance 10", 32, 0xFFFFFF, 0xF5F5F4, 10, true},
        {"32-bit alpha byte plays no part", 32, 0xFFFFFF, 0x7FFFFFFF, 0, false},
        {"16-bit pixel differing in its top bit", 16, 0x7FFF, 0xFFFF, 0, false},
        {"16-bit pixel at distance 3, tolerance 8", 16, 0x7FFF, 0x7FFC, 8, false},
        {"16-bit pixel at distance 4, tolerance 8", 16, 0x7FFF, 0x7FFB, 8, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Bildrec* b = Neu(f.tiefe, 9, 9, f.rand, palette);
        // White is the border at each depth here: 0xFFFFFF at 32 bits, 0x7FFF at 16 and palette
        // index 0 at 8.
        b->Hintergrundfarbe = Farbe(0xFFFFFF);
        b->Hintergrundindex = 0;
        for (SInt32 y = 3; y < 6; ++y)
            for (SInt32 x = 3; x < 6; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, f.mitte);
        const Rechteck r = Trim(b, f.toleranz);
        // When the centre counts as background too, the whole image does, and the box comes back
        // with no height.
        if (f.inhalt)
            EXPECT_EQ(r, (Rechteck{3, 3, 6, 6}));
        else
            EXPECT_EQ(r.o, r.u);
    }
}

TEST_F(Trimming, TrimColoursAndTransparency) {
    // A white image with a red frame two pixels wide and a blue centre.
    auto bild = [&]() {
        // Filled with red first; the loop then paints the inner 6 x 6 white and its middle 2 x 2
        // blue, which leaves the red frame.
        Bildrec* b = Neu(32, 10, 10, 0xFF0000);
        b->Hintergrundfarbe = Farbe(0xFFFFFF);
        for (SInt32 y = 2; y < 8; ++y)
            for (SInt32 x = 2; x < 8; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, y >= 4 && y < 6 && x >= 4 && x < 6 ? 0x0000FF : 0xFFFFFF);
        return b;
    };
    // The background is white, and the red frame touches each edge, so nothing can be cut.
    EXPECT_EQ(Trim(bild()), (Rechteck{0, 0, 10, 10})) << "red is content";
    G_origingParameterPtr->Edittrimcolor2 = 1;
    G_origingParameterPtr->Edittrimcolorrec2 = Farbe(0xFF0000);
    // Red now counts as background alongside white, so the trim passes through the frame and the
    // white ring down to the blue pixels at 4 and 5.
    EXPECT_EQ(Trim(bild()), (Rechteck{4, 4, 6, 6})) << "red as the second trim colour";
    // Switched off again; otherwise the red frame would be trimmed by colour and the transparency
    // cases below would prove nothing.
    G_origingParameterPtr->Edittrimcolor2 = 0;

    // A transparent frame is trimmed whatever its colour; a half-transparent
    // one only with "edit crop transparent parts".
    for (const UInt8 grau : {UInt8(255), UInt8(128)}) {
        for (const SInt32 halb : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "frame grey " << int(grau) << ", crop half-transparent " << halb);
            G_origingParameterPtr->Editcroptransparentparts = halb;
            Bildrec* b = bild();
            Alpha(b, 0);
            for (SInt32 y = 0; y < 10; ++y)
                for (SInt32 x = 0; x < 10; ++x)
                    if (x < 2 || x >= 8 || y < 2 || y >= 8) pvtest::Rohwertsetzen(b->Alphagworld, x, y, grau);
            // Of the four combinations, just grey 128 with the option off keeps the frame. Once
            // the frame goes, the white ring behind it goes as background, which leads to the blue
            // centre.
            const bool getrimmt = grau == 255 || halb == 1;
            EXPECT_EQ(Trim(b), getrimmt ? (Rechteck{4, 4, 6, 6}) : (Rechteck{0, 0, 10, 10}));
        }
    }
}

// The trim of an action list works on the whole image.
TEST_F(Trimming, ActionListTrim) {
    // A black image with one grey pixel at (5, 3) as its content.
    Bildrec* b = Neu(32, 16, 8, 0x000000);
    b->Hintergrundfarbe = Farbe(0x000000);
    pvtest::Rohwertsetzen(b->Bildgworld, 5, 3, 0x404040);
    Rect inhalt{};
    bool gefunden = false;
    Minimumseiten seiten;
    seiten.rechts = 0;
    // This overload takes no input rectangle: it writes the box to `inhalt`, says in `gefunden`
    // whether there was content, and returns an error code. With the right side switched off, the
    // right edge stays at the image width of 16, while the others close in on the pixel.
    EXPECT_EQ(Minimum(b, inhalt, true, 0, seiten, gefunden), noErr);
    EXPECT_TRUE(gefunden);
    EXPECT_EQ((Rechteck{inhalt.left, inhalt.top, inhalt.right, inhalt.bottom}), (Rechteck{5, 3, 16, 4}));
}

}  // namespace
