// The navigator and detail palettes: the navigator's reduced copy and its
// frame, dragging the frame to the image's far corner and back (the frame
// stays in the thumbnail, the scroll offsets within the image), and the
// detail loupe's magnified pixels, clipping at the image's edges and its
// magnification buttons.
#include <gtest/gtest.h>

#include "../windows/image_window_support.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "tools/DetailPalette.h"
#include "tools/Navigator.h"
#include "windows/ImageScrolling.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;

RGBColor Muster(SInt32 x, SInt32 y) { return Rgb8((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255); }
// A smooth ramp across the image, which survives reduction.
auto Verlauf(SInt32 w, SInt32 h) {
    return [w, h](SInt32 x, SInt32 y) { return Rgb8(int(x * 255 / w), int(y * 255 / h), 128); };
}

class Palettes : public pvtest::ImageWindowTest {
protected:
    void TearDown() override {
        for (Bildrec* b : made_) {
            if (b->Referenzfenster) Referenzfenstertoggeln(b);
            if (b->Detailfenster) Detailfenstertoggeln(b);
            if (b->Detailregion) DisposeRgn(b->Detailregion);
            b->Detailregion = nullptr;
        }
        pv::ui::driver::Reset();
        ImageWindowTest::TearDown();
    }
    static Point Global(WindowRef w, SInt16 h, SInt16 v) { return pvtest::GlobalPoint(w, h, v); }
    // Drags in the navigator from `from` to `to` (local points) through the
    // palette's click routine.
    static void NavigatorDrag(Bildrec* b, Point from, Point to) {
        WindowRef w = b->Referenzfenster;
        pv::ui::driver::Drag(Global(w, from.h, from.v), Global(w, to.h, to.v), 0, 4);
        EventRecord e{};
        ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
        Klickinreferenzfenster(b, from, false, e);
        while (WaitNextEvent(mUpMask | mDownMask, &e, 0, nullptr)) {
        }
    }
};

TEST_F(Palettes, NavigatorPreviewIsFittedAndCentred) {
    struct Case {
        SInt32 w, h;
        Rect want;  // top, left, bottom, right
    };
    const Case cases[] = {
        {300, 100, {50, 0, 100, 150}},   // wide: 150 x 50, centred vertically
        {100, 40, {55, 25, 95, 125}},    // small: its own size, centred
        {2000, 3000, {0, 25, 150, 125}}, // tall
    };
    for (const Case& c : cases) {
        Bildrec* b = MakeImage(300, 200, c.w, c.h, 1.0, Verlauf(c.w, c.h));
        Referenzfenstertoggeln(b);
        ASSERT_NE(b->Referenzfenster, nullptr);
        Rect r{};
        Referenzdestrectberechnen(b, &r);
        EXPECT_TRUE(EqualRect(&r, &c.want)) << c.w << "x" << c.h << ": " << r.left << "," << r.top << ","
                                             << r.right << "," << r.bottom;
        Redrawreferenzfenster(b);
        ASSERT_NE(b->Referenzgworld, nullptr);
        // A pixel in the middle of the preview shows the image's middle.
        const SInt32 ph = (r.left + r.right) / 2, pv = (r.top + r.bottom) / 2;
        const SInt32 ix = SInt32((ph - r.left + 0.5) * c.w / (r.right - r.left));
        const SInt32 iy = SInt32((pv - r.top + 0.5) * c.h / (r.bottom - r.top));
        const RGBColor got = Pixel(b->Referenzfenster, ph, pv);
        const RGBColor want = Verlauf(c.w, c.h)(ix, iy);
        EXPECT_NEAR(got.red >> 8, want.red >> 8, 8) << c.w << "x" << c.h;
        EXPECT_NEAR(got.green >> 8, want.green >> 8, 8) << c.w << "x" << c.h;
        Referenzfenstertoggeln(b);
        EXPECT_EQ(b->Referenzfenster, nullptr);
        EXPECT_EQ(b->Referenzgworld, nullptr);
    }
}

// The navigator opens beside its image window, but never off the desktop:
// an image window pushed past the screen's left edge still gets the whole
// palette on the screen, below the menu bar.
TEST_F(Palettes, TheNavigatorOpensWhollyOnTheDesktop) {
    G_origingParameterPtr->Displayfixedtoolwindows = 0;
    for (const short links : {SInt16(300), SInt16(-200)}) {
        Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, Muster);
        MoveWindow(b->Bildfenster, links, 60, false);
        Referenzfenstertoggeln(b);
        ASSERT_NE(b->Referenzfenster, nullptr);
        Rect rahmen{}, schirm{};
        GetWindowBounds(b->Referenzfenster, kWindowStructureRgn, &rahmen);
        GetRegionBounds(GetGrayRgn(), &schirm);
        EXPECT_GE(rahmen.left, schirm.left) << links;
        EXPECT_GE(rahmen.top, schirm.top) << links;
        EXPECT_LE(rahmen.right, schirm.right) << links;
        EXPECT_LE(rahmen.bottom, schirm.bottom) << links;
        Referenzfenstertoggeln(b);
    }
}

TEST_F(Palettes, NavigatorFrameStaysInsideTheThumbnail) {
    const Rect p{50, 0, 100, 150};
    struct Case {
        Rect frame;
        SInt32 dh, dv;
        Rect want;
    };
    const Case cases[] = {
        {{50, 0, 70, 40}, -30, -30, {50, 0, 70, 40}},      // pushed back at top left
        {{50, 0, 70, 40}, 500, 500, {80, 110, 100, 150}},  // at the far corner
        {{60, 20, 80, 60}, 10, 5, {65, 30, 85, 70}},       // inside: moves freely
        {{40, 10, 120, 60}, 3, 7, {50, 13, 100, 63}},      // taller than the preview: its height
        {{50, -20, 70, 200}, 9, 0, {50, 0, 70, 150}},      // wider: its width
    };
    for (const Case& c : cases) {
        const Rect got = pv::tools::Referenzrahmenhalten(c.frame, c.dh, c.dv, p);
        EXPECT_TRUE(EqualRect(&got, &c.want)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        EXPECT_GE(got.left, p.left);
        EXPECT_GE(got.top, p.top);
        EXPECT_LE(got.right, p.right);
        EXPECT_LE(got.bottom, p.bottom);
    }
}

TEST_F(Palettes, DraggingTheNavigatorFrameScrollsToTheFarCornerAndBack) {
    Bildrec* b = MakeImage(400, 300, 3000, 2000, 1.0, Muster);
    Bildoffsetsueberpruefen(b, false);
    Referenzfenstertoggeln(b);
    Redrawreferenzfenster(b);
    Rect p{}, f{};
    Referenzdestrectberechnen(b, &p);
    Referenzsichtbarrect(b, p, &f);
    const Point inside{SInt16((f.top + f.bottom) / 2), SInt16((f.left + f.right) / 2)};
    const SInt32 maxx = 3000 - pv::windows::Sichtbarebildpixelachse(b, false);
    const SInt32 maxy = 2000 - pv::windows::Sichtbarebildpixelachse(b, true);

    // Far past the corner: exactly the image's far end, not beyond.
    NavigatorDrag(b, inside, Point{SInt16(inside.v + 400), SInt16(inside.h + 400)});
    EXPECT_EQ(b->Srcoffsetx, maxx);
    EXPECT_EQ(b->Srcoffsety, maxy);
    Referenzsichtbarrect(b, p, &f);
    EXPECT_LE(f.right, p.right);
    EXPECT_LE(f.bottom, p.bottom);

    // And back past the origin.
    const Point back{SInt16((f.top + f.bottom) / 2), SInt16((f.left + f.right) / 2)};
    NavigatorDrag(b, back, Point{SInt16(back.v - 400), SInt16(back.h - 400)});
    EXPECT_EQ(b->Srcoffsetx, 0);
    EXPECT_EQ(b->Srcoffsety, 0);

    // A click beside the frame does nothing.
    b->Srcoffsetx = b->Srcoffsety = 0;
    NavigatorDrag(b, Point{SInt16(p.bottom - 2), SInt16(p.right - 2)}, Point{SInt16(p.top + 1), SInt16(p.left + 1)});
    EXPECT_EQ(b->Srcoffsetx, 0);
    EXPECT_EQ(b->Srcoffsety, 0);
}

TEST_F(Palettes, DetailShowsTheMagnifiedPixelsAroundThePosition) {
    G_origingParameterPtr->Displaydetailwidth = 160;
    G_origingParameterPtr->Displaydetailheight = 120;
    G_origingParameterPtr->Displayshowcenterindetailwindow = 0;
    Bildrec* b = MakeImage(300, 200, 200, 100, 1.0, Muster);
    b->Detailzoom = 3;
    Detailfenstertoggeln(b);
    ASSERT_NE(b->Detailfenster, nullptr);
    Redrawdetailfenster(b);
    // The pixel (50, 40) (given as 51, 41) sits left of and above the
    // palette's centre, 3 x 3 palette pixels per image pixel.
    Detailausgeben(b, 51, 41);
    for (SInt32 dy = -4; dy <= 4; ++dy)
        for (SInt32 dx = -4; dx <= 4; ++dx) {
            const SInt32 h = 80 + 3 * dx - 2, v = 60 + 3 * dy - 2;  // the centre of the cell
            EXPECT_TRUE(ColorIs(Pixel(b->Detailfenster, h, v), Muster(50 + dx, 40 + dy))) << dx << "," << dy;
        }
    // The same position again draws nothing: a painted spot stays.
    SetPortWindowPort(b->Detailfenster);
    const Rect spot{50, 50, 60, 60};
    PaintRect(&spot);
    Detailausgeben(b, 51, 41);
    EXPECT_TRUE(ColorIs(Pixel(b->Detailfenster, 55, 55), Rgb8(0, 0, 0)));

    // At the image's top-left corner the pixels lie in the lower right part
    // and the rest is erased.
    Detailausgeben(b, 1, 1);
    EXPECT_TRUE(ColorIs(Pixel(b->Detailfenster, 78, 58), Muster(0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(b->Detailfenster, 60, 40), Rgb8(255, 255, 255)));
    EXPECT_TRUE(ColorIs(Pixel(b->Detailfenster, 150, 110), Muster(24, 17)));
}

TEST_F(Palettes, DetailMagnificationSteps) {
    struct Case {
        double from, smaller, larger;
    };
    const Case cases[] = {{2, 1, 3}, {1, 0.5, 2}, {0.5, 0.25, 1}, {0.25, 0.25, 0.5}, {9, 8, 10}, {10, 9, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(pv::tools::Detailzoomkleiner(c.from), c.smaller) << c.from;
        EXPECT_EQ(pv::tools::Detailzoomgroesser(c.from), c.larger) << c.from;
    }
    // Through the buttons of an open palette.
    Bildrec* b = MakeImage(300, 200, 40, 30, 1.0, Muster);
    b->Detailzoom = 2;
    Detailfenstertoggeln(b);
    EventRecord e{};
    for (double want : {1.0, 0.5, 0.25, 0.25}) {
        Klickindetailfenster(b, Point{4, 3}, false, e);
        EXPECT_EQ(b->Detailzoom, want);
    }
    Klickindetailfenster(b, Point{4, 11}, false, e);
    EXPECT_EQ(b->Detailzoom, 0.5);
}

TEST_F(Palettes, DetailAtQuarterMagnificationCoversFourTimesTheArea) {
    PrvLongRect s;
    Rect d;
    pv::tools::Detailrechtecke(0.25, 160, 120, 1000, 1000, 5000, 5000, s, d);
    EXPECT_EQ(s.right - s.left, 4 * 160);
    EXPECT_EQ(s.bottom - s.top, 4 * 120);
    EXPECT_EQ(d.right - d.left, 160);
    EXPECT_EQ(d.bottom - d.top, 120);
    // Near the right and bottom edges the destination shrinks by the part cut.
    pv::tools::Detailrechtecke(2, 160, 120, 195, 95, 200, 100, s, d);
    EXPECT_EQ(s.right, 200);
    EXPECT_EQ(s.bottom, 100);
    EXPECT_EQ(d.right, 80 + 2 * 5);
    EXPECT_EQ(d.bottom, 60 + 2 * 5);
}

}  // namespace
