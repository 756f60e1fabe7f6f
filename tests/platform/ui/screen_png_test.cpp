// The PNG screen capture holds the same pixels as the PPM capture, as
// ImageMagick reads both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/image_test_support.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"

namespace {

class ScreenPNG : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(320, 240);
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }
};

std::vector<UInt8> RGBOfFile(const std::string& path) {
    std::vector<UInt8> out;
    EXPECT_TRUE(pvgraf::RunTool({pvgraf::kConvert, path, "-depth", "8", "rgb:-"}, out)) << path;
    return out;
}

}  // namespace

TEST_F(ScreenPNG, SamePixelsAsThePPMCapture) {
    WindowRef w = nullptr;
    const Rect content{60, 40, 180, 200};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
    SetWTitle(w, Str255("Capture"));
    ShowWindow(w);
    SetPortWindowPort(w);
    const Rect box{10, 10, 60, 90};
    const RGBColor orange{0xFFFF, 0x8000, 0x1000};
    RGBForeColorFillRect(&box, &orange);
    ForeColor(blueColor);
    const Rect oval{20, 100, 100, 150};
    PaintOval(&oval);

    pvgraf::TempFolder folder;
    struct Case {
        const char* name;
        const Rect* area;
    };
    const Rect part{50, 30, 150, 260};
    const Rect overhanging{200, 300, 400, 500};  // cut to the screen
    for (const Case& c : {Case{"all", nullptr}, Case{"part", &part}, Case{"edge", &overhanging}}) {
        SCOPED_TRACE(c.name);
        const std::string png = folder.Path(std::string(c.name) + ".png");
        const std::string ppm = folder.Path(std::string(c.name) + ".ppm");
        ASSERT_EQ(pv::ui::WriteScreenPNG(png.c_str(), c.area), noErr);
        ASSERT_EQ(pv::ui::WriteScreenPPM(ppm.c_str(), c.area), noErr);
        const std::vector<UInt8> fromPng = RGBOfFile(png);
        EXPECT_FALSE(fromPng.empty());
        EXPECT_EQ(fromPng, RGBOfFile(ppm));
    }
    // The whole screen is 320 x 240; the part 230 x 100.
    EXPECT_EQ(RGBOfFile(folder.Path("all.png")).size(), 320u * 240u * 3u);
    EXPECT_EQ(RGBOfFile(folder.Path("part.png")).size(), 230u * 100u * 3u);
}

TEST_F(ScreenPNG, Failures) {
    pvgraf::TempFolder folder;
    const Rect outside{500, 500, 600, 600};
    EXPECT_EQ(pv::ui::WriteScreenPNG(nullptr), paramErr);
    EXPECT_EQ(pv::ui::WriteScreenPNG(""), paramErr);
    EXPECT_EQ(pv::ui::WriteScreenPNG(folder.Path("x.png").c_str(), &outside), paramErr);
    EXPECT_EQ(pv::ui::WriteScreenPNG(folder.Path("missing/x.png").c_str()), ioErr);
}
