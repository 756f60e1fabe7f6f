// The zoom box: the standard size of each window kind, the toggle between
// the user's size and the standard size, and the browser tool window's two
// fixed sizes.
#include <gtest/gtest.h>

#include "records/BrowserRecords.h"
#include "shell/ZoomBox.h"
#include "tools/ImageWindowSize.h"
#include "foundation/window_events_support.h"

namespace {


struct Size {
    SInt32 w, h;
};

// Width and height come from differences of the port's edges, so the result doesn't depend on
// where the port's origin lies.
Size PortSize(WindowRef w) {
    Rect r{};
    GetWindowPortBounds(w, &r);
    return Size{r.right - r.left, r.bottom - r.top};
}

// Adds nothing of its own: MakeImage, Palette and kinds_ used below are inherited.
class ZoomBoxTest : public pvtest::WindowEventsTest {};

TEST_F(ZoomBoxTest, SmallImageZoomsToTheLeastImageWindowAndBack) {
    Bildrec* b = MakeImage(500, 300, 100, 50, 1.0, [](SInt32, SInt32) { return pvtest::Rgb8(0, 0, 200); });
    const Point ideal = pv::zoombox::detail::Idealgroesse(b->Bildfenster);
    // The image is only 100 by 50, so the least window size decides both directions; the height
    // comes to 195.
    EXPECT_EQ(ideal.h, Bildfensterminbreite() + 15);
    EXPECT_EQ(ideal.v, 180 + 15);
    // Rect lists top, left, bottom, right, so this palette is 140 wide and 11 high. Ending 29
    // before the window's right edge puts its left at right - 169, and a top 17 above the window
    // leaves a gap of 6.
    WindowRef palette = pvtest::WindowKinds::Window(kFloatingWindowClass, Rect{600, 20, 611, 160});
    b->Koordinatenfenster = palette;

    HandleZoom(b->Bildfenster);
    Size s = PortSize(b->Bildfenster);
    EXPECT_EQ(s.w, Bildfensterminbreite() + 15);
    // Only a lower bound, unlike the width: the zoomed window may be taller than the ideal height.
    EXPECT_GE(s.h, 195);
    // The palettes are placed again: the coordinates palette above the
    // window's top edge, ending 29 pixels before its right edge.
    const Rect p = pvtest::Content(palette), f = pvtest::Content(b->Bildfenster);
    EXPECT_EQ(p.left, f.right - 169);
    EXPECT_EQ(p.top, f.top - 17);
    // Cleared before the palette is disposed, because the next HandleZoom works on the same record
    // and would otherwise find a stale window pointer.
    b->Koordinatenfenster = nullptr;
    DisposeWindow(palette);

    HandleZoom(b->Bildfenster, inZoomOut);
    s = PortSize(b->Bildfenster);
    EXPECT_EQ(s.w, 500) << "the second click returns to the user's size";
    EXPECT_EQ(s.h, 300);
}

TEST_F(ZoomBoxTest, LargeImageIsCutToTheScreen) {
    Bildrec* b = MakeImage(300, 200, 100, 50, 1.0, [](SInt32, SInt32) { return pvtest::Rgb8(0, 0, 200); });
    // Only the recorded dimensions grow, not the pixels, so this test asks for the ideal size
    // without zooming.
    b->Bildbreite = 4000;
    b->Bildhoehe = 3000;
    const Point ideal = pv::zoombox::detail::Idealgroesse(b->Bildfenster);
    EXPECT_LE(ideal.h, 1440);
    EXPECT_LE(ideal.v, 900);
    // Keeps a result that is merely small from passing the two upper bounds.
    EXPECT_GT(ideal.h, 1000);
    // Back to the size the image was made with before the fixture is torn down.
    b->Bildbreite = 100;
    b->Bildhoehe = 50;
}

TEST_F(ZoomBoxTest, LayoutUsesItsPageSize) {
    WindowRef lw = pvtest::WindowKinds::Window();
    Layoutrec* layout = kinds_.Layout(lw);
    layout->Ansichtbreite = 600;
    layout->Ansichthoehe = 400;
    layout->Arbeitsbreite = 600;
    layout->Arbeitshoehe = 400;
    // Starts away from zero so that the reset by HandleZoom can be seen.
    layout->Layoutoffsetx = 50;
    Point ideal = pv::zoombox::detail::Idealgroesse(lw);
    EXPECT_EQ(ideal.h, 615);
    EXPECT_EQ(ideal.v, 415);
    HandleZoom(lw);
    EXPECT_EQ(PortSize(lw).w, 615);
    EXPECT_EQ(layout->Layoutoffsetx, 0) << "the whole sheet width is shown";
    DisposeWindow(lw);
}

TEST_F(ZoomBoxTest, BrowserToolWindowTogglesBetweenTwoSizes) {
    WindowRef bw = pvtest::WindowKinds::Window();
    Browserrec* br = kinds_.Browser(bw);
    // Top, left, bottom, right again: 300 wide and 200 high, already the second size in the list,
    // so the first zoom must give the large one.
    br->Toolfenster = Palette({100, 100, 300, 400});
    ShowWindow(br->Toolfenster);
    const Size want[] = {{497, 643}, {300, 200}, {497, 643}};
    for (const Size& w : want) {
        HandleZoom(br->Toolfenster);
        const Size s = PortSize(br->Toolfenster);
        EXPECT_EQ(s.w, w.w);
        EXPECT_EQ(s.h, w.h);
    }
    DisposeWindow(br->Toolfenster);
    // The browser record must not keep the disposed tool window when its own window goes.
    br->Toolfenster = nullptr;
    DisposeWindow(bw);
}

}  // namespace
