// Text and logo stamps: where they land (judged against ImageMagick's
// gravity placement of a box of the same size), translucency and the logo's
// masks.
#include <gtest/gtest.h>

#include <string>

#include "support/settings_state.h"
#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "file_sandbox.h"
#include "foundation/Stamps.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;

struct Kasten {
    int links = 9999, oben = 9999, rechts = -1, unten = -1;  // rechts, unten inclusive
    bool operator==(const Kasten&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Kasten& k) {
    return o << k.links << "," << k.oben << " - " << k.rechts << "," << k.unten;
}

class Stamps : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
    }
    void TearDown() override {
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        before_.Restore(false);  // the list of opened files
    }
    pvtest::SettingsState before_ = pvtest::SettingsState::Take();
    // A white 32-bit image.
    Bildrec* Weiss(SInt32 w, SInt32 h) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        bilder_.push_back(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), noErr);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, 0xFFFFFF);
        return b;
    }
    static UInt32 Rgb(GWorldPtr gw, SInt32 x, SInt32 y) { return pvtest::Rohwert(gw, x, y) & 0xFFFFFF; }
    static Kasten Wo(GWorldPtr gw, UInt32 farbe) {
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(gw, &w, &h);
        Kasten k;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                if (Rgb(gw, x, y) == farbe)
                    k = {std::min<int>(k.links, x), std::min<int>(k.oben, y), std::max<int>(k.rechts, x),
                         std::max<int>(k.unten, y)};
        return k;
    }
    // Where ImageMagick puts a red box of w x h into a white image of W x H
    // by the gravity of the anchor and the offsets.
    static Kasten Imagemagick(int W, int H, int w, int h, const char* gravity, int dx, int dy) {
        std::string rgb;
        EXPECT_TRUE(pvtool::Programm({pvtool::kConvert, "-size", std::to_string(W) + "x" + std::to_string(H),
                                      "xc:white", "(", "-size", std::to_string(w) + "x" + std::to_string(h),
                                      "xc:red", ")", "-gravity", gravity, "-geometry",
                                      "+" + std::to_string(dx) + "+" + std::to_string(dy), "-composite", "-depth",
                                      "8", "rgb:-"},
                                     rgb));
        Kasten k;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto* p = reinterpret_cast<const UInt8*>(&rgb[std::size_t(y * W + x) * 3]);
                if (p[0] == 255 && p[1] == 0 && p[2] == 0)
                    k = {std::min(k.links, x), std::min(k.oben, y), std::max(k.rechts, x), std::max(k.unten, y)};
            }
        return k;
    }
    FileSandbox box_;
    std::vector<Bildrec*> bilder_;
};

// ImageMagick rounds half a pixel of the centre up; a stamp rounds it toward
// zero. Its box is moved to the stamp's rule, by at most that half pixel.
void Mitte(Kasten& k, int W, int H, int w, int h, int dx, int dy) {
    const int x = dx + (W - w) / 2, y = dy + (H - h) / 2;
    EXPECT_LE(std::abs(k.links - x), 1);
    EXPECT_LE(std::abs(k.oben - y), 1);
    k = {x, y, x + w - 1, y + h - 1};
}

constexpr const char* kGravitaet[] = {"NorthWest", "SouthWest", "NorthEast", "SouthEast", "Center"};

// A logo lands where ImageMagick's gravity puts it, for every anchor (sizes
// with odd differences, so the centre's rounding shows).
TEST_F(Stamps, LogoPlacementMatchesGravity) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string logo = box_.Path("work/logo.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "7x5", "xc:red", logo}));
    for (int anker = 0; anker < 5; ++anker) {
        SCOPED_TRACE(anker);
        Bildrec* b = Weiss(40, 30);
        const RGBColor gruen{0, 0xFFFF, 0};
        ASSERT_EQ(Pictlogoeinsetzen(b, nullptr, {anker, 3, 2}, FileSandbox::Spec(logo), gruen, 0, 100), noErr);
        Kasten erwartet = Imagemagick(40, 30, 7, 5, kGravitaet[anker], 3, 2);
        if (anker == 4) Mitte(erwartet, 40, 30, 7, 5, 3, 2);
        EXPECT_EQ(Wo(b->Bildgworld, 0xFF0000), erwartet);
    }
    // Anchor 5 and others: the top left, offsets ignored.
    Bildrec* b = Weiss(40, 30);
    ASSERT_EQ(Pictlogoeinsetzen(b, nullptr, {5, 3, 2}, FileSandbox::Spec(logo), {0, 0xFFFF, 0}, 0, 100), noErr);
    EXPECT_EQ(Wo(b->Bildgworld, 0xFF0000), (Kasten{0, 0, 6, 4}));
}

// The logo's own masks: white keyed out in mode 1, the key colour in the
// other modes, and an alpha channel before either.
TEST_F(Stamps, LogoMasks) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    // Left half red, right half white; a PNG with alpha whose right half is
    // transparent.
    const std::string zwei = box_.Path("work/halves.png"), alpha = box_.Path("work/alpha.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "4x4", "xc:red", "-size", "4x4", "xc:white",
                                    "+append", "-type", "TrueColor", zwei}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "4x4", "xc:blue", "-size", "4x4", "xc:none",
                                    "+append", "PNG32:" + alpha}));
    const RGBColor schwarz{0, 0, 0}, rot{0xFFFF, 0, 0};
    {
        Bildrec* b = Weiss(20, 20);
        for (SInt32 x = 0; x < 20; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, 0, 0x00808080);
        ASSERT_EQ(Pictlogoeinsetzen(b, nullptr, {0, 0, 0}, FileSandbox::Spec(zwei), schwarz, 1, 100), noErr);
        EXPECT_EQ(Rgb(b->Bildgworld, 1, 0), 0xFF0000u);  // red copied fully
        EXPECT_EQ(Rgb(b->Bildgworld, 6, 0), 0x808080u);  // white left out
    }
    {
        Bildrec* b = Weiss(20, 20);
        for (SInt32 x = 0; x < 20; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, 0, 0x00808080);
        ASSERT_EQ(Pictlogoeinsetzen(b, nullptr, {0, 0, 0}, FileSandbox::Spec(zwei), rot, 0, 100), noErr);
        EXPECT_EQ(Rgb(b->Bildgworld, 1, 0), 0x808080u);  // the key colour left out
        EXPECT_EQ(Rgb(b->Bildgworld, 6, 0), 0xFFFFFFu);
    }
    {
        Bildrec* b = Weiss(20, 20);
        for (SInt32 x = 0; x < 20; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, 0, 0x00808080);
        // Mode and opacity do not count for a logo with alpha.
        ASSERT_EQ(Pictlogoeinsetzen(b, nullptr, {0, 0, 0}, FileSandbox::Spec(alpha), schwarz, 1, 10), noErr);
        EXPECT_EQ(Rgb(b->Bildgworld, 1, 0), 0x0000FFu);
        EXPECT_EQ(Rgb(b->Bildgworld, 6, 0), 0x808080u);
    }
    // A logo that cannot be opened changes nothing.
    Bildrec* b = Weiss(8, 8);
    EXPECT_NE(Pictlogoeinsetzen(b, nullptr, {0, 0, 0}, FileSandbox::Spec(box_.Path("work/none.png")), schwarz, 0,
                                100),
              noErr);
    EXPECT_EQ(Wo(b->Bildgworld, 0xFFFFFF), (Kasten{0, 0, 7, 7}));
}

// The text's box: its distance from the edges by anchor (the offsets plus
// the box's inset of 6, less its margin of 3), placed as ImageMagick's
// gravity places a box of its size.
TEST_F(Stamps, TextBoxPlacement) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    Textstempel s;
    s.text = Str255("Pixels 42");
    s.groesse = 14;
    s.box = true;
    s.boxfarbe = {0xFFFF, 0, 0};
    s.textfarbe = {0, 0, 0xFFFF};
    for (int anker = 0; anker < 5; ++anker) {
        SCOPED_TRACE(anker);
        Bildrec* b = Weiss(160, 90);
        ASSERT_EQ(Textstempeleinsetzen(b, {anker, 10, 10}, s), noErr);
        const Kasten k = Wo(b->Bildgworld, 0xFF0000);
        ASSERT_GT(k.rechts, k.links);
        if (anker == 3) {
            EXPECT_EQ(160 - 1 - k.rechts, 13);
            EXPECT_EQ(90 - 1 - k.unten, 13);
        }
        const int w = k.rechts - k.links + 1, h = k.unten - k.oben + 1;
        // The box is 3 larger than the text on each side; the text moves by
        // the offsets plus 6.
        Kasten t = Imagemagick(160, 90, w - 6, h - 6, kGravitaet[anker], 16, 16);
        if (anker == 4) Mitte(t, 160, 90, w - 6, h - 6, 16, 16);
        EXPECT_EQ(k, (Kasten{t.links - 3, t.oben - 3, t.rechts + 3, t.unten + 3}));
    }
    // Anchor 5: centred across, the offset from the bottom.
    Bildrec* b = Weiss(160, 90);
    ASSERT_EQ(Textstempeleinsetzen(b, {5, 10, 10}, s), noErr);
    const Kasten k = Wo(b->Bildgworld, 0xFF0000);
    EXPECT_EQ(90 - 1 - k.unten, 13);
    EXPECT_EQ(k.links + 3, 16 + (160 - (k.rechts - k.links + 1 - 6)) / 2);
    // Other anchors: the top left corner, the offsets ignored.
    b = Weiss(160, 90);
    ASSERT_EQ(Textstempeleinsetzen(b, {6, 10, 10}, s), noErr);
    const Kasten o = Wo(b->Bildgworld, 0xFF0000);
    EXPECT_EQ(o.links, 0);
    EXPECT_EQ(o.oben, 0);
}

// A stamp naming a file shows the file's whole name: a stand-in name in the
// text (a name an FSSpec cannot hold) and a name given as UTF-8 are drawn in
// their own characters, in a box of their width.
TEST_F(Stamps, FileNamesOfAnyScript) {
    const std::string name = "\xE5\x86\x99\xE7\x9C\x9F \xC3\xA9t\xC3\xA9.jpg";
    FileSandbox::Write(box_.Path("work/" + name), "x");
    const FSSpec datei = FileSandbox::Spec(box_.Path("work/" + name));
    ASSERT_NE(datei.name.str(), name);
    Textstempel s;
    s.groesse = 14;
    s.box = true;
    s.boxfarbe = {0xFFFF, 0, 0};
    s.textfarbe = {0, 0, 0xFFFF};
    std::vector<UInt32> pixel[2];
    int breite[2] = {};
    const Str255 texte[2] = {Str255(datei.name), Str255(name)};
    for (int i = 0; i < 2; ++i) {
        s.text = texte[i];
        Bildrec* b = Weiss(300, 60);
        ASSERT_EQ(Textstempeleinsetzen(b, {0, 0, 0}, s), noErr);
        const Kasten k = Wo(b->Bildgworld, 0xFF0000);
        breite[i] = k.rechts - k.links + 1;
        for (SInt32 y = 0; y < 60; ++y)
            for (SInt32 x = 0; x < 300; ++x) pixel[i].push_back(Rgb(b->Bildgworld, x, y));
    }
    EXPECT_EQ(pixel[0], pixel[1]);
    GWorldPtr welt = nullptr;
    ASSERT_EQ(PrvNewGWorld(&welt, 10, 10, 32, nullptr), noErr);
    CGrafPtr alt = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&alt, &geraet);
    SetGWorld(welt, nullptr);
    TextFont(s.schrift);
    TextSize(s.groesse);
    const int soll = pv::qd::Utf8TextWidth(name) + 6;
    SetGWorld(alt, geraet);
    PrvDisposeGWorld(&welt);
    EXPECT_EQ(breite[0], soll);
}

// Translucent stamps blend with the image; 95 per cent counts as 90.
TEST_F(Stamps, TranslucentText) {
    Textstempel s;
    s.text = Str255("MMMM");
    s.groesse = 20;
    s.box = true;
    s.boxfarbe = s.textfarbe = {0, 0, 0};  // one colour: the glyphs do not matter
    UInt32 ergebnis[2] = {};
    int i = 0;
    for (SInt32 t : {90, 95}) {
        s.transparenz = t;
        Bildrec* b = Weiss(120, 60);
        ASSERT_EQ(Textstempeleinsetzen(b, {0, 0, 0}, s), noErr);
        ergebnis[i++] = Rgb(b->Bildgworld, 10, 10);
    }
    EXPECT_EQ(ergebnis[0], ergebnis[1]);
    const int grau = int(ergebnis[0] & 0xFF);
    EXPECT_NEAR(grau, 229, 3);  // 10 per cent black over white

    // A text stamp from an action's style block: the box and its flags.
    UInt8 stil[260] = {};
    stil[kStilflags] = 1;
    Bildrec* b = Weiss(120, 60);
    ASSERT_EQ(Texteinsetzen(b, {0, 0, 0}, 12, Str255("x"), stil, {0, 0, 0}, {0xFFFF, 0, 0}), noErr);
    EXPECT_EQ(Wo(b->Bildgworld, 0xFF0000).links, 3);
}

}  // namespace
