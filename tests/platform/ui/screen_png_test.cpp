// The PNG screen capture holds the same pixels as the PPM capture, as
// ImageMagick reads both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/image_test_support.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowTitling.h"
#include "platform/ui/detail/WindowServer.h"

namespace {

// The screen size is set after the driver reset and put back to 1440 x 900 at the end, so that
// other tests in the process do not run on the small screen.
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

// Converts to bare 8-bit RGB without a header, three bytes a pixel, so files of different formats
// can be compared byte by byte. If the tool fails, the failure is recorded and the caller still
// gets a vector, possibly empty.
std::vector<UInt8> RGBOfFile(const std::string& path) {
    std::vector<UInt8> out;
    EXPECT_TRUE(pvgraf::RunTool({pvgraf::kConvert, path, "-depth", "8", "rgb:-"}, out)) << path;
    return out;
}

}  // namespace

TEST_F(ScreenPNG, SamePixelsAsThePPMCapture) {
    WindowRef w = nullptr;
    // Rect lists top, left, bottom, right: this content is 160 wide and 120 high, with its corner
    // at h 40, v 60.
    const Rect content{60, 40, 180, 200};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
    SetWTitle(w, Str255("Capture"));
    ShowWindow(w);
    // Drawing goes to the current port, and the shapes below are in this window's local
    // coordinates.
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
    // Only h 300 to 320 and v 200 to 240 lie on the screen, which leaves 20 x 40 pixels.
    const Rect overhanging{200, 300, 400, 500};  // cut to the screen
    for (const Case& c : {Case{"all", nullptr}, Case{"part", &part}, Case{"edge", &overhanging}}) {
        SCOPED_TRACE(c.name);
        const std::string png = folder.Path(std::string(c.name) + ".png");
        const std::string ppm = folder.Path(std::string(c.name) + ".ppm");
        ASSERT_EQ(pv::ui::WriteScreenPNG(png.c_str(), c.area), noErr);
        ASSERT_EQ(pv::ui::WriteScreenPPM(ppm.c_str(), c.area), noErr);
        const std::vector<UInt8> fromPng = RGBOfFile(png);
        // Two failed conversions would give two empty vectors, which compare equal.
        EXPECT_FALSE(fromPng.empty());
        EXPECT_EQ(fromPng, RGBOfFile(ppm));
    }
    // The whole screen is 320 x 240; the part 230 x 100.
    EXPECT_EQ(RGBOfFile(folder.Path("all.png")).size(), 320u * 240u * 3u);
    EXPECT_EQ(RGBOfFile(folder.Path("part.png")).size(), 230u * 100u * 3u);
}

TEST_F(ScreenPNG, Failures) {
    pvgraf::TempFolder folder;
    // Shares no pixel with the 320 x 240 screen, so it is refused, while an area that merely
    // overhangs is cut.
    const Rect outside{500, 500, 600, 600};
    EXPECT_EQ(pv::ui::WriteScreenPNG(nullptr), paramErr);
    EXPECT_EQ(pv::ui::WriteScreenPNG(""), paramErr);
    EXPECT_EQ(pv::ui::WriteScreenPNG(folder.Path("x.png").c_str(), &outside), paramErr);
    EXPECT_EQ(pv::ui::WriteScreenPNG(folder.Path("missing/x.png").c_str()), ioErr);
}

// A title with characters Mac Roman lacks ("写真.jpg") shows them in the title
// bar, not the question marks of its Mac Roman form.
TEST_F(ScreenPNG, AUnicodeTitleShowsItsOwnCharacters) {
    const Rect bounds{60, 40, 160, 280};
    WindowRef w = NewCWindow(nullptr, &bounds, Str255("x"), true, documentProc, WindowRef(-1), true, 0);
    ASSERT_NE(w, nullptr);
    // Brings the screen up to date before reading it, then collects the title bar row by row. The
    // red channel alone is enough to tell two drawings apart.
    auto titleBar = [&] {
        pv::ui::UpdateScreen();
        const Rect tb = pv::ui::detail::TitleBarRect(w);
        std::vector<UInt16> px;
        for (short v = tb.top; v < tb.bottom; ++v)
            for (short h = tb.left; h < tb.right; ++h) {
                RGBColor c{};
                EXPECT_TRUE(pv::ui::GetScreenPixel(h, v, &c));
                px.push_back(c.red);
            }
        return px;
    };
    // Both titles have the same Mac Roman form, so this picture is what the second title would
    // look like if it were drawn from its bytes.
    SetWTitle(w, Str255("??.jpg"));
    const auto questionMarks = titleBar();
    CFStringRef name = CFStringCreateWithCString(nullptr, "\xE5\x86\x99\xE7\x9C\x9F.jpg", kCFStringEncodingUTF8);
    ASSERT_EQ(SetWindowTitleWithCFString(w, name), noErr);
    // The title bar is drawn again after this release, so the window must not depend on the
    // caller's reference.
    CFRelease(name);
    Str255 roman;
    GetWTitle(w, roman);
    EXPECT_EQ(roman.str(), "??.jpg");  // what the byte calls see is unchanged
    EXPECT_NE(titleBar(), questionMarks);
    DisposeWindow(w);
}
