// Drawing matched to the display: the window gets the pixels converted from
// the image's profile to sRGB (as Little CMS converts them); without a
// usable profile, or for 8-bit buffers, the pixels as they are.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "bridges/PrvMatchedDrawing.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/graphics/image_test_support.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"

namespace {

const char* const kAdobeRgb = "/usr/share/color/icc/ghostscript/a98.icc";

// Adobe RGB (128, 64, 200) in sRGB, as the engine converts it.
UInt32 Expected() {
    cmsHPROFILE from = cmsOpenProfileFromFile(kAdobeRgb, "r"), to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    const UInt8 in[3] = {128, 64, 200};
    UInt8 out[3] = {};
    cmsDoTransform(t, in, out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return UInt32(out[0]) << 16 | UInt32(out[1]) << 8 | out[2];
}

int Distance(UInt32 a, UInt32 b) {
    int worst = 0;
    for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return worst;
}

class MatchedDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kAdobeRgb)) GTEST_SKIP() << "no Adobe RGB compatible profile installed";
        pv::ui::driver::Reset();
        Rect content{100, 100, 140, 140};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window_), noErr);
        ShowWindow(window_);
        ASSERT_EQ(pv::files::PathToSpec(kAdobeRgb, adobe_), noErr);
    }
    void TearDown() override { pv::ui::driver::Reset(); }
    UInt32 At(int h, int v) const { return pvgraf::RGBOf(pvgraf::PortPixel(GetWindowPort(window_), h, v)); }

    WindowRef window_ = nullptr;
    FSSpec adobe_;
};

}  // namespace

TEST_F(MatchedDrawing, WindowShowsThePixelsInTheDisplaysSpace) {
    pvgraf::ScopedWorld image(10, 10, 0x8040C8);
    const UInt32 expected = Expected();
    ASSERT_GT(Distance(expected, 0x8040C8), 8) << "the two spaces must differ for this test";
    for (SInt32 quality : {0, 2}) {
        SCOPED_TRACE(quality);
        PrvDrawGWorldMatched(image.get(), window_, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10}, srcCopy, nullptr, adobe_,
                             quality);
        EXPECT_LE(Distance(At(5, 5), expected), 1);
    }
    // An area in image coordinates.
    const PrvLongRect area{0, 0, 10, 10};
    PrvRedrawAreaMatched(image.get(), window_, area, Rect{10, 10, 20, 20}, srcCopy, nullptr, adobe_, 1);
    EXPECT_LE(Distance(At(15, 15), expected), 1);

    // A profile that cannot be read: the pixels as they are.
    FSSpec missing = adobe_;
    missing.name = Str63("missing.icc");
    PrvDrawGWorldMatched(image.get(), window_, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10}, srcCopy, nullptr, missing, 1);
    EXPECT_EQ(At(5, 5), 0x8040C8u);
    // The buffer itself is never changed.
    EXPECT_EQ(image.rgb(5, 5), 0x8040C8u);
}

// Quality 2 and more draws through the smooth scaled drawing, unless the
// target is larger than the source (then CopyBits, which takes the nearest
// pixel): columns of black and white reduced by half come out grey only
// when smoothed.
TEST_F(MatchedDrawing, HighQualityOnlyWhenNotEnlarging) {
    pvgraf::ScopedWorld image(10, 10, 0xFFFFFF);
    ForeColor(blackColor);
    for (SInt16 x = 0; x < 10; x += 2) {
        const Rect column{0, x, 10, SInt16(x + 1)};
        PaintRect(&column);
    }
    auto grey = [](UInt32 rgb) {
        const int g = int((rgb >> 8) & 0xFF);
        return g > 60 && g < 200;
    };
    auto pure = [](UInt32 rgb) {
        const int g = int((rgb >> 8) & 0xFF);
        return g < 20 || g > 235;
    };
    PrvDrawGWorldMatched(image.get(), window_, Rect{0, 0, 10, 10}, Rect{0, 0, 5, 5}, srcCopy, nullptr, adobe_, 2);
    for (int x = 0; x < 5; ++x) EXPECT_TRUE(grey(At(x, 2))) << x << ": " << std::hex << At(x, 2);
    PrvDrawGWorldMatched(image.get(), window_, Rect{0, 0, 10, 10}, Rect{0, 0, 5, 5}, srcCopy, nullptr, adobe_, 1);
    for (int x = 0; x < 5; ++x) EXPECT_TRUE(pure(At(x, 2))) << x << ": " << std::hex << At(x, 2);
    PrvDrawGWorldMatched(image.get(), window_, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 20}, srcCopy, nullptr, adobe_, 2);
    for (int x = 0; x < 20; ++x) EXPECT_TRUE(pure(At(x, 5))) << x << ": " << std::hex << At(x, 5);
}
