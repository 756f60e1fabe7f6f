// Scroll offsets and drawing offsets of an image window: centring, clamping
// to the image, the rulers' share, the window rectangles, content moves on
// scrolling, arrow acceleration and the scroll-bar parts.
#include <gtest/gtest.h>

#include "image_window_support.h"
#include "platform/ui/Events.h"
#include "platform/ui/Controls.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;

class ImageScrolling : public pvtest::ImageWindowTest {
protected:
    Bildrec* Plain(short width, short height, SInt32 w, SInt32 h, double zoom) {
        return MakeImage(width, height, w, h, zoom, [](SInt32 x, SInt32 y) { return Rgb8(x % 256, y % 256, 77); });
    }
    static bool UpdatePending(WindowRef w, const Rect& r) {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(w, kWindowUpdateRgn, rgn);
        Rect local = r;
        // The update region is global; move the rectangle to global coordinates.
        Rect port;
        GetWindowPortBounds(w, &port);
        Rect content;
        GetWindowBounds(w, kWindowContentRgn, &content);
        OffsetRect(&local, short(content.left - port.left), short(content.top - port.top));
        const bool in = RectInRgn(&local, rgn);
        DisposeRgn(rgn);
        return in;
    }
};

TEST_F(ImageScrolling, SmallImageIsCentredInTheImageArea) {
    Bildrec* b = Plain(415, 315, 200, 100, 1.0);  // image area 400 x 300
    Bilddestoffsetsetzen(b);
    EXPECT_EQ(b->Destoffsetx, 100);
    EXPECT_EQ(b->Destoffsety, 100);

    G_origingParameterPtr->Editshowrulers = 1;  // the rulers come first, the rest is split
    Bilddestoffsetsetzen(b);
    EXPECT_EQ(b->Destoffsetx, 16 + (400 - 16 - 200) / 2);
    EXPECT_EQ(b->Destoffsety, 16 + (300 - 16 - 100) / 2);

    b->Bildbreite = 1000;  // larger than the area: right after the rulers
    Bilddestoffsetsetzen(b);
    EXPECT_EQ(b->Destoffsetx, 16);
}

TEST_F(ImageScrolling, OffsetsAreClampedToTheImage) {
    struct Case {
        SInt32 breite;
        double zoom;
        SInt32 offset, expected;
        bool invalidates;
    };
    // The visible width is 400 window pixels.
    const Case cases[] = {
        {1000, 1.0, -5, 0, false},     // negative
        {300, 1.0, 50, 0, false},      // narrower than the view
        {1000, 1.0, 500, 500, false},  // inside
        {1000, 1.0, 700, 600, true},   // past the end
        {1000, 2.0, 900, 800, true},
        {2000, 0.5, 1500, 1200, true},
        {1000, 1.0, 600, 600, false},  // exactly at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Bildrec* b = Plain(415, 315, c.breite, 100, c.zoom);
        b->Srcoffsetx = c.offset;
        ValidWindowRect(b->Bildfenster, std::data({Rect{0, 0, 315, 415}}));
        Bildoffsetsueberpruefen(b, true);
        EXPECT_EQ(b->Srcoffsetx, c.expected);
        EXPECT_EQ(UpdatePending(b->Bildfenster, Rect{0, 0, 10, 10}), c.invalidates);
    }
}

TEST_F(ImageScrolling, RulersAreTakenOffTheViewByBothRules) {
    G_origingParameterPtr->Editshowrulers = 1;
    Bildrec* b = Plain(415, 315, 1000, 1000, 1.0);
    b->Srcoffsetx = b->Srcoffsety = 999;
    Bildsrcoffsetsetzen(b);
    EXPECT_EQ(b->Srcoffsetx, 1000 - (415 - 16 - 15));
    EXPECT_EQ(b->Srcoffsety, 1000 - (315 - 16 - 15));
    b->Srcoffsetx = b->Srcoffsety = 999;
    // The last columns and rows stay reachable: the offset at the far corner
    // is the same as above, not a ruler's width short of it.
    Bildoffsetsueberpruefen(b, false);
    EXPECT_EQ(b->Srcoffsetx, 1000 - (415 - 16 - 15));
    EXPECT_EQ(b->Srcoffsety, 1000 - (315 - 16 - 15));
}

// Scrolling by steps (arrows, the wheel) stops exactly where the last
// column and row come into view: as far as the clamp allows, never short of
// it and never past it.
TEST_F(ImageScrolling, StepsReachTheLastColumnAndRowAndStopThere) {
    struct Case {
        double zoom;
        bool rulers;
        SInt32 end;  // the offset that shows the image's last pixels
    };
    // The view is 400 x 300 window pixels (less 16 with the rulers).
    for (const Case& c : {Case{1.0, false, 1000 - 400}, Case{2.0, false, 1000 - 200}, Case{1.0, true, 1000 - 384}}) {
        SCOPED_TRACE(::testing::Message() << c.zoom << " " << c.rulers);
        G_origingParameterPtr->Editshowrulers = c.rulers ? 1 : 0;
        Bildrec* b = Plain(415, 315, 1000, 1000, c.zoom);
        EXPECT_TRUE(pv::windows::Bildscrollen(b, 5000, false, false));
        EXPECT_EQ(b->Srcoffsetx, c.end);
        EXPECT_FALSE(pv::windows::Bildscrollen(b, 1, false, false));  // at the end
        EXPECT_EQ(b->Srcoffsetx, c.end);
        Bildoffsetsueberpruefen(b, false);
        EXPECT_EQ(b->Srcoffsetx, c.end);  // the clamp agrees
        EXPECT_TRUE(pv::windows::Bildscrollen(b, -1, false, false));
        EXPECT_EQ(b->Srcoffsetx, c.end - 1);
    }
}

TEST_F(ImageScrolling, WindowAreasAndMappedRectangles) {
    Bildrec* b = Plain(415, 315, 50, 50, 1.5);
    b->Fussleistevorhanden = true;
    b->Werkzeugleistenhoehe = 100;
    G_origingParameterPtr->Editshowrulers = 1;  // no rulers with the tool panel
    EXPECT_EQ(Fussleistewidth(b), 32);
    Rect r;
    Getbildrectohnefusszeile(b, &r);
    EXPECT_EQ(r.bottom, 315 - 32);
    Bildfenstercontentrectsetzen(b, &r);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 315 - 32 - 15);

    b->Srcoffsetx = 3;
    b->Srcoffsety = 1;
    b->Destoffsetx = 10;
    b->Destoffsety = 20;
    Zielrechteckbestimmen(b, 4, 2, 6, 4, &r);  // 1.5 and 4.5 round away from zero
    EXPECT_EQ(r.left, 10 + 2);
    EXPECT_EQ(r.right, 10 + 5);
    EXPECT_EQ(r.top, 120 + 2);
    EXPECT_EQ(r.bottom, 120 + 5);
}

TEST_F(ImageScrolling, ScrollingCopiesAtWholeZoomAndRedrawsOtherwise) {
    struct Case {
        double zoom;
        bool copies;
    };
    for (const Case& c : {Case{2.0, true}, Case{1.5, false}}) {
        SCOPED_TRACE(c.zoom);
        Bildrec* b = Plain(215, 215, 400, 400, c.zoom);  // image area 200 x 200
        Bildoffsetsueberpruefen(b, false);
        Fensterinhaltzeichnen(b, false);
        const RGBColor moved = Pixel(b->Bildfenster, 100, 50);
        ValidWindowRect(b->Bildfenster, std::data({Rect{0, 0, 215, 215}}));
        Bildfensterinhaltverschieben(b, 20, 0, false);
        EXPECT_TRUE(UpdatePending(b->Bildfenster, Rect{0, 190, 200, 200}));  // the uncovered strip
        EXPECT_EQ(UpdatePending(b->Bildfenster, Rect{0, 0, 200, 180}), !c.copies);
        if (c.copies) {
            EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 80, 50), moved));
        }
    }
}

TEST(ImageScrollingRules, ArrowAccelerationDoublesUpTo32) {
    Gvscrollaccelerator = 1;
    Gvscrolltrackstartticks = 1000;
    struct Step {
        UInt32 tick;
        SInt32 amount;
    };
    const Step steps[] = {{1010, 1}, {1030, 1}, {1031, 2}, {1071, 2}, {1072, 4}, {1113, 8},
                          {1154, 16}, {1195, 32}, {1236, 32}, {1300, 32}};
    for (const Step& s : steps) EXPECT_EQ(pv::windows::Scrollbeschleunigungsschritt(s.tick, true), s.amount) << s.tick;
    EXPECT_EQ(pv::windows::Scrollbeschleunigungsschritt(1400, false), 1);
}

std::vector<std::pair<char, SInt32>> g_scrolls;
void Up(SInt32 amount, bool, WindowRef) { g_scrolls.emplace_back('u', amount); }
void Down(SInt32 amount, bool, WindowRef) { g_scrolls.emplace_back('d', amount); }

TEST_F(ImageScrolling, ScrollBarPartsCallTheProcedures) {
    Bildrec* b = Plain(215, 215, 400, 400, 1.0);
    ControlRef bar = nullptr;
    const Rect bounds{200, 0, 215, 200};
    ASSERT_EQ(CreateScrollBarControl(b->Bildfenster, &bounds, 0, 0, 200, 100, true, nullptr, &bar), noErr);
    struct Case {
        ControlPartCode part;
        SInt32 value, maximum, thumb;
        std::vector<std::pair<char, SInt32>> calls;
    };
    const Case cases[] = {
        {kControlUpButtonPart, 0, 200, 0, {}},           // at the start: nothing
        {kControlDownButtonPart, 200, 200, 0, {}},       // at the end: nothing
        {kControlDownButtonPart, 10, 200, 0, {{'d', 1}}},
        {kControlUpButtonPart, 10, 200, 0, {{'u', 1}}},
        {kControlIndicatorPart, 50, 200, 80, {{'d', 30}}},
        {kControlIndicatorPart, 50, 200, 20, {{'u', 30}}},
        {kControlIndicatorPart, 50, 200, 50, {}},
        {kControlEntireControl, 50, 200, 0, {}},
    };
    for (const Case& c : cases) {
        g_scrolls.clear();
        SetControl32BitValue(bar, c.thumb);
        SInt32 value = c.value;
        Gvscrollaccelerator = 1;
        Gvscrolltrackstartticks = TickCount();
        Schieberauswerten(b->Bildfenster, bar, c.part, 100, c.maximum, value, Up, Down, false, true);
        EXPECT_EQ(g_scrolls, c.calls) << c.part << " " << c.value;
    }
    // A page click lasts at least 30 ticks.
    g_scrolls.clear();
    SInt32 value = 10;
    const UInt32 start = TickCount();
    Schieberauswerten(b->Bildfenster, bar, kControlPageDownPart, 100, 200, value, Up, Down, false, true);
    EXPECT_GE(TickCount() - start, 30u);
    EXPECT_EQ(g_scrolls, (std::vector<std::pair<char, SInt32>>{{'d', 100}}));
    DisposeControl(bar);
}

// The thumbs followed live: each new value of a bar scrolls the view by the
// difference, down and up, right and left (through the scroll procedures of
// tools/Selection).
TEST_F(ImageScrolling, LiveThumbsScrollTheViewByTheirChange) {
    Bildrec* b = Plain(215, 215, 400, 400, 1.0);
    Bildoffsetsueberpruefen(b, false);
    ASSERT_EQ(b->Srcoffsetx, 0);
    ASSERT_EQ(b->Srcoffsety, 0);
    ControlRef v = nullptr, h = nullptr;
    const Rect vr{0, 200, 200, 215}, hr{200, 0, 215, 200};
    ASSERT_EQ(CreateScrollBarControl(b->Bildfenster, &vr, 0, 0, 200, 100, true, nullptr, &v), noErr);
    ASSERT_EQ(CreateScrollBarControl(b->Bildfenster, &hr, 0, 0, 200, 100, true, nullptr, &h), noErr);
    b->Vertikalschieber = v;
    b->Horizontalschieber = h;
    struct Case {
        ControlRef bar;
        SInt32 value, x, y;
    };
    const Case cases[] = {{v, 80, 0, 80}, {v, 30, 0, 30}, {h, 120, 120, 30}, {h, 5, 5, 30}, {v, 200, 5, 200}};
    for (const Case& c : cases) {
        SetControl32BitValue(c.bar, c.value);
        Windowscrollaction(c.bar, kControlIndicatorPart);
        EXPECT_EQ(b->Srcoffsetx, c.x) << c.value;
        EXPECT_EQ(b->Srcoffsety, c.y) << c.value;
    }
    b->Vertikalschieber = b->Horizontalschieber = nullptr;
    DisposeControl(v);
    DisposeControl(h);
}

TEST_F(ImageScrolling, NavigatorFrameFollowsTheView) {
    Bildrec* b = Plain(215, 215, 400, 200, 1.0);
    WindowRef nav = pvtest::WindowKinds::Window(kFloatingWindowClass, Rect{100, 600, 200, 800});  // 200 x 100
    b->Referenzfenster = nav;
    Rect r;
    Referenzdestrectberechnen(b, &r);  // 400 x 200 fits 200 x 100 exactly
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    b->Srcoffsetx = 100;
    Rect frame;
    Referenzsichtbarrect(b, r, &frame);  // view 200 x 200 window pixels at zoom 1
    EXPECT_EQ(frame.left, 50);
    EXPECT_EQ(frame.right, 150);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.bottom, 100);
    b->Referenzfenster = nullptr;
    DisposeWindow(nav);
}

}  // namespace
