// PNG and JPEG files drawn scaled into windows (as the headless screen shows
// them), and cursors made from images.
#include <gtest/gtest.h>

#include <string>

#include "bridges/PrvImageFiles.h"
#include "platform/graphics/image_test_support.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"

namespace {

// Each test gets a window whose content starts at (100, 100) on the screen and is filled with grey
// 0x808080. Pixels that a drawing call leaves alone can thus be told from the colours of the
// pictures.
class PrvImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::detail::ResetCursors();
        const Rect content{100, 100, 200, 220};  // 120 x 100
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window_), noErr);
        ShowWindow(window_);
        // The fill below goes to the current port, so the window's port has to be set first.
        SetPortWindowPort(window_);
        const Rect all{0, 0, 100, 120};
        const RGBColor grey{0x8080, 0x8080, 0x8080};
        RGBForeColorFillRect(&all, &grey);
    }
    void TearDown() override {
        pv::ui::detail::ResetCursors();
        pv::ui::driver::Reset();
    }
    static FSRef Ref(const std::string& path) {
        FSRef ref;
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_EQ(pv::files::PathToRef(path, ref), noErr);
        return ref;
    }
    // The colour on the screen at a point of the window's content.
    UInt32 Screen(int h, int v) {
        pv::ui::RedrawScreen();
        RGBColor c;
        EXPECT_TRUE(pv::ui::GetScreenPixel(short(100 + h), short(100 + v), &c));
        return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
    }
    WindowRef window_ = nullptr;
};

}  // namespace

// The quadrants meet at (40, 30), and the four inner points lie 5 pixels from the target's edges.
// (19, 9) is just outside the top left corner; (60, 50) is outside too, since right and bottom
// edges are exclusive.
TEST_F(PrvImageFiles, PngScaledIntoTheWindow) {
    const FSRef file = Ref(pvgraf::FixturePath("quadrants.png"));
    const Rect dst{10, 20, 50, 60};  // 40 x 40 at (20, 10)
    EXPECT_EQ(PrvDrawPNGFileInWindow(&file, window_, &dst, nullptr), noErr);
    EXPECT_EQ(Screen(25, 15), 0xFF0000u);
    EXPECT_EQ(Screen(55, 15), 0x00FF00u);
    EXPECT_EQ(Screen(25, 45), 0x0000FFu);
    EXPECT_EQ(Screen(55, 45), 0xFFFFFFu);
    EXPECT_EQ(Screen(19, 9), 0x808080u);
    EXPECT_EQ(Screen(60, 50), 0x808080u);
}

TEST_F(PrvImageFiles, SwappedEdgesDrawWithPositiveSize) {
    const FSRef file = Ref(pvgraf::FixturePath("quadrants.png"));
    // Top and bottom as well as left and right are exchanged, describing the same 40 x 40 area as
    // {10, 20, 50, 60}. Mirrored drawing would put white at (25, 15).
    const Rect swapped{50, 60, 10, 20};
    EXPECT_EQ(PrvDrawPNGFileInWindow(&file, window_, &swapped, nullptr), noErr);
    EXPECT_EQ(Screen(25, 15), 0xFF0000u);  // not mirrored
    EXPECT_EQ(Screen(55, 45), 0xFFFFFFu);
}

TEST_F(PrvImageFiles, ClipRectangleKeepsTheRest) {
    const FSRef file = Ref(pvgraf::FixturePath("quadrants.png"));
    const Rect dst{10, 20, 50, 60};
    // Clip and target overlap in 20 to 40 across and 10 to 30 down. (41, 15) and (25, 31) lie just
    // beyond that; unclipped they would be green and blue.
    const Rect clip{0, 0, 30, 40};  // the upper left part of the red quadrant only
    EXPECT_EQ(PrvDrawPNGFileInWindow(&file, window_, &dst, &clip), noErr);
    EXPECT_EQ(Screen(25, 15), 0xFF0000u);
    EXPECT_EQ(Screen(34, 24), 0xFF0000u);
    EXPECT_EQ(Screen(41, 15), 0x808080u);
    EXPECT_EQ(Screen(25, 31), 0x808080u);
    EXPECT_EQ(Screen(55, 45), 0x808080u);
}

TEST_F(PrvImageFiles, JpegAndUndecodableFiles) {
    const FSRef photo = Ref(pvgraf::FixturePath("photo.jpg"));
    // Bottom 13 and right 17 make this 17 wide and 13 high, so no scaling blurs the comparison.
    const Rect dst{0, 0, 13, 17};  // the photo's own size: pixels as decoded
    EXPECT_EQ(PrvDrawJPEGFileInWindow(&photo, window_, &dst, nullptr), noErr);
    const std::vector<UInt8> expected =
        pvgraf::ConvertToRGBA(pvgraf::FixturePath("photo.jpg"), {"-define", "jpeg:dct-method=islow"});
    // The size is asserted because the loop below indexes into this vector.
    ASSERT_EQ(expected.size(), 17u * 13u * 4u);
    for (int v : {0, 6, 12})
        for (int h : {0, 8, 16}) {
            const UInt32 got = Screen(h, v);
            // Rows are 17 pixels of 4 bytes: the last sample, h 16 and v 12, starts at (12 * 17 +
            // 16) * 4 = 880, the final pixel of 884 bytes.
            const UInt8* e = &expected[std::size_t(v * 17 + h) * 4];
            // A difference of 2 per component is allowed, as JPEG decoders may round differently.
            EXPECT_NEAR(int(got >> 16), e[0], 2);
            EXPECT_NEAR(int((got >> 8) & 0xFF), e[1], 2);
            EXPECT_NEAR(int(got & 0xFF), e[2], 2);
        }

    // Each routine decodes only its own kind; damaged or missing files draw
    // nothing and still answer 0.
    pvgraf::TempFolder folder;
    // Half of the file still starts like a PNG but ends too early, unlike text.png, which fails at
    // the signature.
    std::vector<UInt8> cut = pvgraf::ReadBytes(pvgraf::FixturePath("quadrants.png"));
    cut.resize(cut.size() / 2);
    pvgraf::WriteBytes(folder.Path("cut.png"), cut);
    pvgraf::WriteBytes(folder.Path("text.png"), {'h', 'e', 'l', 'l', 'o'});
    // This area is clear of the photo drawn above, so it is still grey before the failing calls.
    const Rect later{60, 60, 100, 120};
    for (const std::string& path : {pvgraf::FixturePath("photo.jpg"), folder.Path("cut.png"), folder.Path("text.png")}) {
        const FSRef ref = Ref(path);
        EXPECT_EQ(PrvDrawPNGFileInWindow(&ref, window_, &later, nullptr), noErr) << path;
    }
    const FSRef png = Ref(pvgraf::FixturePath("quadrants.png"));
    EXPECT_EQ(PrvDrawJPEGFileInWindow(&png, window_, &later, nullptr), noErr);
    EXPECT_EQ(PrvDrawPNGFileInWindow(nullptr, window_, &later, nullptr), noErr);
    EXPECT_EQ(PrvDrawPNGFileInWindow(&png, nullptr, &later, nullptr), noErr);
    // Samples every seventh pixel of the area; a partly drawn picture would show up as a colour
    // other than grey.
    for (int v = 60; v < 100; v += 7)
        for (int h = 60; h < 120; h += 7) ASSERT_EQ(Screen(h, v), 0x808080u) << h << "," << v;
}

// Follows the image's reference count through two cursors that share it, with the hot spots
// showing which one is set.
TEST_F(PrvImageFiles, ImageCursors) {
    EXPECT_EQ(PrvNewImageCursor(nullptr, 1, 1), nullptr);
    CGImageRef image = pv::graphics::CreateImageFromData(pvgraf::ReadBytes(pvgraf::FixturePath("rgba8.png")));
    ASSERT_NE(image, nullptr);
    PrvImageCursorRef first = PrvNewImageCursor(image, 8, 6);
    PrvImageCursorRef second = PrvNewImageCursor(image, 1, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    PrvSetImageCursor(first);
    EXPECT_EQ(pv::ui::CurrentCursor().kind, pv::ui::CursorKind::image);
    EXPECT_EQ(pv::ui::CurrentCursor().image, image);
    EXPECT_EQ(pv::ui::CurrentCursor().imageHotX, 8);
    EXPECT_EQ(pv::ui::CurrentCursor().imageHotY, 6);
    PrvSetImageCursor(second);
    EXPECT_EQ(pv::ui::CurrentCursor().imageHotX, 1);
    // The second cursor is released while it is current. The current cursor keeps a reference of
    // its own, so the image stays alive until the reset below brings the count from 2 to 1.
    PrvReleaseImageCursor(first);
    PrvReleaseImageCursor(second);
    PrvReleaseImageCursor(nullptr);
    EXPECT_EQ(image->references, 2);  // the test's and the current cursor's
    pv::ui::detail::ResetCursors();
    EXPECT_EQ(image->references, 1);
    // Gives back the test's own reference, the last one.
    CGImageRelease(image);
}
