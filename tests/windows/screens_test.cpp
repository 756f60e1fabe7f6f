// Screens and window sizing: the screen a new, a re-placed and a zoomed
// window goes to, the rectangles it may use there, resizing with the least
// redrawing, grow-box limits, and the usable area of the screens. The screens
// are the headless window server's main screen and further screen devices
// added to the device list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/Screens.h"

namespace {

constexpr short kMenuBar = 22;

std::string Text(const Rect& r) {
    return "(" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right) + ")";
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        savedMonitor_ = G_origingParameterPtr->Displaypicturemonitor;
        G_origingParameterPtr->Displaypicturemonitor = 0;
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        G_origingParameterPtr->Displaypicturemonitor = savedMonitor_;
    }
    // A second screen of 1920 x 1080 to the right of the main one.
    static GDHandle SecondScreen(bool active = true) {
        GDHandle gd = pv::ui::AddScreenDevice(Rect{0, 1440, 1080, 3360}, active);
        EXPECT_NE(gd, nullptr);
        return gd;
    }
    static WindowRef Window(Rect content) {
        WindowRef w = nullptr;
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
        if (w) ShowWindow(w);
        return w;
    }
    static RgnHandle UpdateRegion(WindowRef w) {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(w, kWindowUpdateRgn, rgn);
        return rgn;
    }
    static Point Global(WindowRef w, short h, short v) {
        Rect content;
        GetWindowBounds(w, kWindowContentRgn, &content);
        return Point{short(content.top + v), short(content.left + h)};
    }

    SInt32 savedMonitor_ = 0;
};

TEST_F(ScreensTest, DevicesReportTheirAttributesAndUsableBounds) {
    GDHandle main = GetMainDevice();
    EXPECT_TRUE(TestDeviceAttribute(main, screenDevice));
    EXPECT_TRUE(TestDeviceAttribute(main, screenActive));
    EXPECT_TRUE(TestDeviceAttribute(main, mainScreen));
    GDHandle second = SecondScreen(false);
    EXPECT_TRUE(TestDeviceAttribute(second, screenDevice));
    EXPECT_FALSE(TestDeviceAttribute(second, screenActive));
    EXPECT_FALSE(TestDeviceAttribute(second, mainScreen));
    EXPECT_EQ(GetNextDevice(GetDeviceList()), second);

    Rect r;
    ASSERT_EQ(GetAvailableWindowPositioningBounds(main, &r), noErr);
    EXPECT_EQ(Text(r), Text(Rect{kMenuBar, 0, 900, 1440}));  // without the menu bar
    ASSERT_EQ(GetAvailableWindowPositioningBounds(second, &r), noErr);
    EXPECT_EQ(Text(r), Text(Rect{0, 1440, 1080, 3360}));
    pv::ui::SetScreenReservedEdges(second, 0, 0, 0, 70);  // a Dock along the bottom
    ASSERT_EQ(GetAvailableWindowPositioningBounds(second, &r), noErr);
    EXPECT_EQ(Text(r), Text(Rect{0, 1440, 1010, 3360}));
    EXPECT_EQ(GetAvailableWindowPositioningBounds(nullptr, &r), paramErr);
    EXPECT_EQ(GetAvailableWindowPositioningBounds(main, nullptr), paramErr);
}

// A new window on the main screen, by screen size and requested content:
// 4 pixels of margin at the left, right and bottom, 22 below the menu bar,
// the content plus 15 for the scroll bar where the screen is larger.
TEST_F(ScreensTest, NewWindowFitsTheMainScreenOfEverySize) {
    struct Case {
        short screenW, screenH;
        SInt32 width, height;
        Rect expected;
    };
    const Case cases[] = {
        {1440, 900, 500, 300, {44, 4, 359, 519}},
        {1024, 768, 2000, 2000, {44, 4, 764, 1020}},  // larger than the screen: all of it
        {800, 600, 777, 300, {44, 4, 359, 796}},      // 777 + 15 does not leave room: full width
        {800, 600, 776, 536, {44, 4, 595, 795}},      // one pixel less: content + 15
        {640, 480, 0, 0, {44, 4, 59, 19}},
        {2560, 1440, 1920, 1080, {44, 4, 1139, 1939}},
    };
    for (const Case& c : cases) {
        pv::ui::SetScreenSize(c.screenW, c.screenH);
        Rect rect{};
        Bestenbildschirmsuchen(c.width, c.height, 0, rect);
        EXPECT_EQ(Text(rect), Text(c.expected)) << c.screenW << "x" << c.screenH << " for " << c.width << "x" << c.height;
    }
}

TEST_F(ScreensTest, NewWindowGoesToThePreferredActiveScreen) {
    struct Case {
        SInt32 monitor;
        bool secondActive;
        Rect expected;
    };
    const Case cases[] = {
        {0, true, {44, 4, 359, 519}},            // the main screen
        {1, true, {22, 1444, 337, 1959}},        // the second screen (no menu bar there)
        {1, false, {44, 4, 359, 519}},           // named screen inactive: the active one
        {7, true, {22, 1444, 337, 1959}},        // no such device: the last active screen
    };
    for (const Case& c : cases) {
        pv::ui::RemoveAddedScreenDevices();
        SecondScreen(c.secondActive);
        G_origingParameterPtr->Displaypicturemonitor = c.monitor;
        Rect rect{};
        Bestenbildschirmsuchen(500, 300, 0, rect);
        EXPECT_EQ(Text(rect), Text(c.expected)) << "monitor " << c.monitor << " active " << c.secondActive;
    }
}

TEST_F(ScreensTest, RememberedPositionFindsItsScreen) {
    SecondScreen();
    struct Case {
        SInt32 x, y, width, height;
        bool found;
        Rect expected;
    };
    const Case cases[] = {
        // 50 pixels from the main screen's right edge: 100 wide, past the edge
        {1390, 100, 500, 300, true, {100, 1390, 415, 1490}},
        // close to the bottom: 100 high
        {100, 850, 500, 300, true, {850, 100, 950, 615}},
        // content larger than the room: up to the inset edges
        {100, 100, 5000, 5000, true, {100, 100, 896, 1436}},
        // on the second screen
        {1500, 40, 400, 200, true, {40, 1500, 255, 1915}},
        // in the menu bar, in the margins, off every screen
        {100, 30, 500, 300, false, {1, 2, 3, 4}},
        {2, 100, 500, 300, false, {1, 2, 3, 4}},
        {1437, 100, 500, 300, false, {1, 2, 3, 4}},
        {4000, 100, 500, 300, false, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Rect rect{1, 2, 3, 4};
        EXPECT_EQ(Bildschirmsuchenmitkoord(c.width, c.height, 0, rect, c.x, c.y), c.found) << c.x << "," << c.y;
        EXPECT_EQ(Text(rect), Text(c.expected)) << c.x << "," << c.y;
    }
}

TEST_F(ScreensTest, RememberedPositionOnOverlappingScreensTakesTheLaterOne) {
    pv::ui::AddScreenDevice(Rect{0, 0, 600, 1000});  // a mirror-like smaller screen over the main one
    Rect rect{};
    ASSERT_TRUE(Bildschirmsuchenmitkoord(2000, 2000, 0, rect, 500, 100));
    EXPECT_EQ(Text(rect), Text(Rect{100, 500, 596, 996}));
}

TEST_F(ScreensTest, ZoomTakesTheScreenTheWindowMostlyLiesOn) {
    pv::ui::AddScreenDevice(Rect{0, 1440, 900, 2880});
    struct Case {
        const char* what;
        Rect content;
        SInt32 maxWidth, maxHeight;
        Rect expected;
    };
    const Case cases[] = {
        {"two thirds on the second screen", {100, 1240, 400, 1840}, 5000, 5000, {22, 1444, 896, 2876}},
        {"two thirds on the main screen", {100, 1040, 400, 1640}, 5000, 5000, {44, 4, 896, 1436}},
        {"limited by the content size", {100, 1240, 400, 1840}, 300, 200, {22, 1444, 237, 1759}},
        {"on no screen: the first", {100, 6000, 300, 6300}, 5000, 5000, {44, 4, 896, 1436}},
    };
    for (const Case& c : cases) {
        WindowRef w = Window(c.content);
        ASSERT_NE(w, nullptr);
        Rect rect{};
        Bildschirmmaxrectsuchen(w, c.maxWidth, c.maxHeight, rect);
        EXPECT_EQ(Text(rect), Text(c.expected)) << c.what;
        DisposeWindow(w);
    }
}

TEST_F(ScreensTest, PrvsizewindowChangesOnlyARealNewSize) {
    WindowRef w = Window(Rect{100, 100, 300, 400});
    ASSERT_NE(w, nullptr);
    struct Case {
        SInt32 width, height;
        short expectedW, expectedH;
        bool updates;
    };
    const Case cases[] = {
        {0, 150, 300, 200, false},    // a zero width: nothing
        {250, -1, 300, 200, false},   // a negative height: nothing
        {300, 200, 300, 200, false},  // the current size: no update event
        {360, 240, 360, 240, true},
    };
    for (const Case& c : cases) {
        Rect all{0, 0, 1000, 1000};
        ValidWindowRect(w, &all);
        Prvsizewindow(w, c.width, c.height, true);
        Rect port;
        GetWindowPortBounds(w, &port);
        EXPECT_EQ(port.right - port.left, c.expectedW) << c.width << "x" << c.height;
        EXPECT_EQ(port.bottom - port.top, c.expectedH) << c.width << "x" << c.height;
        RgnHandle upd = UpdateRegion(w);
        EXPECT_EQ(!EmptyRgn(upd), c.updates) << c.width << "x" << c.height;
        DisposeRgn(upd);
    }
}

TEST_F(ScreensTest, ResizingInvalidatesTheScrollBarStrips) {
    WindowRef w = Window(Rect{100, 100, 300, 400});  // 300 x 200
    ASSERT_NE(w, nullptr);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    ASSERT_NE(bild, nullptr);
    bild->Bildfenster = w;
    WindowRef palette = Window(Rect{600, 20, 611, 160});
    ASSERT_NE(palette, nullptr);
    bild->Koordinatenfenster = palette;

    // Growing: the old scroll bars' places must be redrawn.
    Rect all{0, 0, 1000, 1000};
    ValidWindowRect(w, &all);
    Fenstergroessesetzen(bild, w, 400, 250, false);
    RgnHandle upd = UpdateRegion(w);
    for (const auto& [h, v] : std::vector<std::pair<short, short>>{{290, 10}, {290, 190}, {10, 190}, {150, 192}})
        EXPECT_TRUE(PtInRgn(Global(w, h, v), upd)) << h << "," << v;
    EXPECT_FALSE(PtInRgn(Global(w, 100, 100), upd));  // the old content stays
    DisposeRgn(upd);

    // Shrinking: exactly the new scroll bars' places.
    ValidWindowRect(w, &all);
    Fenstergroessesetzen(bild, w, 200, 100, true);
    Rect port;
    GetWindowPortBounds(w, &port);
    EXPECT_EQ(Text(port), Text(Rect{0, 0, 100, 200}));
    upd = UpdateRegion(w);
    RgnHandle expected = NewRgn();
    RgnHandle strip = NewRgn();
    const Point origin = Global(w, 0, 0);
    SetRectRgn(expected, short(origin.h + 185), origin.v, short(origin.h + 200), short(origin.v + 100));
    SetRectRgn(strip, origin.h, short(origin.v + 85), short(origin.h + 200), short(origin.v + 100));
    UnionRgn(expected, strip, expected);
    EXPECT_TRUE(EqualRgn(upd, expected));
    DisposeRgn(upd);
    DisposeRgn(expected);
    DisposeRgn(strip);

    // With placePalette the coordinates palette follows the window: above
    // its top edge, ending 29 pixels before its right edge.
    const Point spot = Global(palette, 0, 0);
    EXPECT_EQ(spot.h, origin.h + 200 - 169);
    EXPECT_EQ(spot.v, origin.v - 17);
    DisposeWindow(palette);
    Disposebildptr(bild);
}

TEST_F(ScreensTest, GrowBoxKeepsItsLimits) {
    struct Case {
        const char* what;
        short dx, dy;
        SInt32 minW, minH, maxW, maxH;
        bool changed;
        SInt32 width, height;
    };
    const Case cases[] = {
        {"within the limits", 20, 10, 100, 100, 1000, 1000, true, 320, 210},
        {"exactly to the maximum", 66, 66, 100, 100, 350, 250, true, 365, 265},
        {"beyond the maximum", 300, 300, 100, 100, 350, 250, true, 365, 265},
        {"below the minimum", -200, -150, 250, 150, 1000, 1000, true, 266, 166},
        {"not moved", 0, 0, 100, 100, 1000, 1000, false, -1, -1},
    };
    for (const Case& c : cases) {
        WindowRef w = Window(Rect{100, 100, 300, 400});  // 300 x 200
        ASSERT_NE(w, nullptr);
        const Point start = Global(w, 295, 195);
        pv::ui::driver::Drag(start, Point{short(start.v + c.dy), short(start.h + c.dx)});
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        SInt32 width = -1, height = -1;
        EXPECT_EQ(Klickingrowbox(w, e.where, c.minW, c.minH, c.maxW, c.maxH, width, height), c.changed) << c.what;
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        DisposeWindow(w);
    }
}

TEST_F(ScreensTest, PointsAndRegionsOfTheUsableScreens) {
    GDHandle second = SecondScreen();
    struct Case {
        Point pt;
        bool visible;
    };
    const Case cases[] = {
        {{100, 100}, true},    {{10, 100}, false},  // under the menu bar
        {{899, 1439}, true},   {{900, 100}, false}, {{50, 1500}, true},
        {{1079, 3359}, true},  {{1080, 3359}, false}, {{100, 3360}, false},
        {{-5, 100}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Punktinsichtbarembereich(c.pt), c.visible) << c.pt.h << "," << c.pt.v;

    RgnHandle all = Getgrayregionsincludingui();
    ASSERT_NE(all, nullptr);
    for (const Case& c : cases) EXPECT_EQ(PtInRgn(c.pt, all), c.visible) << c.pt.h << "," << c.pt.v;
    DisposeRgn(all);

    Rect bounds{};
    RgnHandle one = Getgrayregionsincludinguiandpos(Point{50, 2000}, bounds);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(Text(bounds), Text(Rect{0, 1440, 1080, 3360}));
    EXPECT_FALSE(PtInRgn(Point{100, 100}, one));
    DisposeRgn(one);
    one = Getgrayregionsincludinguiandpos(Point{5000, 5000}, bounds);  // on no screen: the main one
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(Text(bounds), Text(Rect{kMenuBar, 0, 900, 1440}));
    DisposeRgn(one);

    // Without an active screen there is no usable region at all.
    SetDeviceAttribute(GetMainDevice(), screenActive, false);
    SetDeviceAttribute(second, screenActive, false);
    EXPECT_EQ(Getgrayregionsincludingui(), nullptr);
    EXPECT_FALSE(Punktinsichtbarembereich(Point{100, 100}));
}

}  // namespace
