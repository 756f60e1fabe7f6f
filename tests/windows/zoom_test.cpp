// Zoom steps and zoom commands: the table of steps, stepping in and out from
// every kind of zoom, the zoom menu's check marks and commands (physical
// size, fit to screen on a headless 1440 x 900 screen, fit to window, the
// steps, the other-zoom dialogs, zoom to selection) and the zoom tool's click
// and drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Events.h"
#include "windows/ImageScrolling.h"
#include "window_frame_support.h"

namespace {

using pvtest::WindowFrameTest;
using pvtest::RectText;

// Runs the zoom commands and the zoom tool on image windows and checks the zoom factors, source
// offsets, window rectangles and check marks they leave against worked numbers. Most tests are
// tables: a case gets a window from Image, sets the fields it needs, runs Menueauswerten or the
// zoom tool and compares the outcome. The procedures handed to Menueauswerten are recorders that
// write into the global gAufrufe, which SetUp empties before each test. Points are written (v, h)
// and rectangles top, left, bottom, right. Image's usual window content is 415 x 315, of which 400
// x 300 shows the image when there are no rulers and no footer.
struct Aufruf {
    std::string wer;
    SInt32 x, y;
};
// Global, since the recorders below are free functions and have no other place to leave their
// calls. It outlives a single test, so it has to be emptied before a test relies on it.
std::vector<Aufruf> gAufrufe;

// The recorders keep their own name and the two numbers passed through, and leave the image alone.
// Any change seen in the Bildrec after a command was therefore made by the command itself.
void Anwenden(Bildrec*, SInt32 x, SInt32 y) { gAufrufe.push_back({"apply", x, y}); }
void Proportionalanders(Bildrec*, SInt32 x, SInt32 y) { gAufrufe.push_back({"proportional", x, y}); }
void Unproportionalanders(Bildrec*, SInt32 x, SInt32 y) { gAufrufe.push_back({"non-proportional", x, y}); }

class ZoomStepsTest : public WindowFrameTest {
protected:
    void SetUp() override {
        WindowFrameTest::SetUp();
        gAufrufe.clear();
    }
    // A click (or a drag from `from` to `to`) of the zoom tool at window
    // points of the image window.
    void Zoomtool(Bildrec* b, Point from, Point to, bool zoomOut) {
        // Global takes h before v, while a Point is written v first, hence the swapped look of the
        // arguments.
        pv::ui::driver::Drag(Global(b, from.h, from.v), Global(b, to.h, to.v));
        EventRecord e;
        // The press is taken off the queue first, because Zoomreinraus is handed the point of a
        // press that has already been received. ASSERT_TRUE leaves only this helper when it fails;
        // the calling test goes on.
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        // GlobalToLocal converts by the current port, so the image window's port must be set
        // before it. The event's `where` is in screen coordinates, the tool's point in window
        // coordinates.
        SetPortWindowPort(b->Bildfenster);
        Point local = e.where;
        GlobalToLocal(&local);
        Zoomreinraus(b, local, zoomOut);
        // Events left over from this drag would otherwise be found by the next case's
        // GetNextEvent.
        FlushEvents(everyEvent, 0);
    }
    // Presses and releases at h 207, v 157, the middle of the usual 415 x 315 content.
    void Klick(Bildrec* b, bool zoomOut) { Zoomtool(b, Point{157, 207}, Point{157, 207}, zoomOut); }

    // Builds a menu whose items can be told apart by number alone, 1 to 29, enough for the 24
    // items whose marks are checked. The caller disposes of it.
    static MenuRef Zoommenue() {
        MenuRef m = NewMenu(kZoommenue, Str255("Zoom"));
        for (int i = 1; i <= 29; ++i) AppendMenu(m, Str255(("Item " + std::to_string(i)).c_str()));
        return m;
    }
};

TEST_F(ZoomStepsTest, TheStepTableAndItsMenuItems) {
    // Percentages, while Zoomfaktorx and Zoomfaktory are factors: 8.33 here is 0.0833 there.
    const double expected[kZoomstufenanzahl] = {5,  6.25, 8.33, 12.5, 16.67, 25,  33.33, 50,   66.67, 85,
                                                100, 150, 200,  300,  400,   500, 1000,  2000, 5000};
    Prozentarr t{};
    Initprozentarr(t);
    Bildrec* b = Image(1000, 1000, 1);
    for (SInt32 k = 0; k < kZoomstufenanzahl; ++k) {
        EXPECT_DOUBLE_EQ(t[k], expected[k]) << k;
        // At each step the menu checks the step's item, and one step in or
        // out lands on the neighbouring steps.
        b->Zoomfaktorx = b->Zoomfaktory = t[k] / 100;
        SInt16 checked = 0;
        // Without a menu the item to check is still reported through `checked`, which is what this
        // test reads.
        Menueaktualisieren(b, nullptr, checked);
        EXPECT_EQ(checked, kZoomersterschritt + k) << t[k];
        // Reset to -1 before each call, so that a step left from the call before cannot pass for a
        // result. The step is read only where a neighbour exists: stepping in from 5000 % and out
        // from 5 % must return false.
        SInt32 stufe = -1;
        EXPECT_EQ(pv::windows::Naechstezoomstufe(pv::windows::Zoomprozent(b), false, stufe),
                  k + 1 < kZoomstufenanzahl)
            << t[k];
        if (k + 1 < kZoomstufenanzahl) {
            EXPECT_EQ(stufe, k + 1) << t[k];
        }
        stufe = -1;
        EXPECT_EQ(pv::windows::Naechstezoomstufe(pv::windows::Zoomprozent(b), true, stufe), k > 0) << t[k];
        if (k > 0) {
            EXPECT_EQ(stufe, k - 1) << t[k];
        }
    }
}

TEST_F(ZoomStepsTest, ZoomInAndOutGoToTheNextStep) {
    struct Case {
        double from;
        bool out;
        double to;  // 0: no step, a beep
    };
    // Zooms between two steps go to the nearest step on the side asked for: 1.2 goes out to 1.0
    // and in to 1.5. Below the table, 0.04 goes in to 0.05 and has no step out. Above it, 70 has
    // no step in, and its step out is expected at 20, just as from the last step, 50.
    const Case cases[] = {
        {1.0, false, 1.5},      {1.0, true, 0.85},     {0.0625, true, 0.05},  {0.05, true, 0},
        {0.04, false, 0.05},    {0.04, true, 0},       {0.0833, false, 0.125}, {0.0833, true, 0.0625},
        {20, false, 50},        {50, false, 0},        {50, true, 20},        {70, true, 20},
        {70, false, 0},         {1.2, true, 1.0},      {1.2, false, 1.5},     {0.666, true, 0.5},
    };
    for (const Case& c : cases) {
        Bildrec* b = Image(1000, 1000, c.from);
        // Cleared for each click, so that the count compared below, 0 or 1, belongs to this click
        // alone.
        pv::windows::ResetZoomBeepCount();
        Klick(b, c.out);
        // Where no step is left the zoom must stay exactly as it was, beside the one beep.
        const double want = c.to > 0 ? c.to : c.from;
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, want) << c.from << (c.out ? " out" : " in");
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, want) << c.from << (c.out ? " out" : " in");
        EXPECT_EQ(pv::windows::ZoomBeepCount(), c.to > 0 ? 0 : 1) << c.from << (c.out ? " out" : " in");
    }
}

TEST_F(ZoomStepsTest, MenuChecksTheCurrentZoom) {
    struct Case {
        double zx, zy;
        bool selection;
        SInt16 checked;
    };
    // Items 4 to 22 are the steps, 5 % to 5000 %, so 100 % is item 14. Equal factors off the
    // table, such as 1.1, check item 23 and unequal ones item 24. The factors 1.0 and 1.004 still
    // count as equal, as both round to 100 %, while 1.006 rounds to 101 %.
    const Case cases[] = {
        {1.0, 1.0, false, 14},   {0.0833, 0.0833, true, 6}, {1.0, 0.5, false, 24}, {1.1, 1.1, true, 23},
        {1.0, 1.004, false, 14}, {0.05, 0.05, false, 4},    {50, 50, false, 22},  {1.0, 1.006, false, 24},
    };
    // One menu serves all cases, so marks made by an earlier case must be cleared by the next
    // update as well.
    MenuRef menu = Zoommenue();
    for (const Case& c : cases) {
        Bildrec* b = Image(1000, 1000, 1);
        b->Zoomfaktorx = c.zx;
        b->Zoomfaktory = c.zy;
        // An empty region is enough: the command is enabled by the region being there, not by what
        // it covers.
        if (c.selection) b->Markierungsregion = NewRgn();
        CheckMenuItem(menu, 1, true);  // left from before
        SInt16 checked = 0;
        Menueaktualisieren(b, menu, checked);
        EXPECT_EQ(checked, c.checked) << c.zx << "/" << c.zy;
        for (MenuItemIndex i = 1; i <= 24; ++i) {
            CharParameter mark = 0;
            GetItemMark(menu, i, &mark);
            EXPECT_EQ(mark != 0, i == c.checked) << c.zx << "/" << c.zy << " item " << i;
        }
        EXPECT_EQ(IsMenuItemEnabled(menu, kZoomauswahl), c.selection) << c.zx << "/" << c.zy;
    }
    DisposeMenu(menu);
}

TEST_F(ZoomStepsTest, MenuCommandsSetTheZoom) {
    struct Case {
        const char* what;
        SInt16 item;
        double zx, zy;          // zoom before
        double resx, resy;      // resolution
        double wantX, wantY;    // zoom after
        const char* called;     // the procedure called, "" for none
    };
    // Physical size is 72 divided by the resolution, separately for each axis: 72 / 300 = 0.24 and
    // 72 / 150 = 0.48. Item 14 at 1 and 1.001 is not skipped, although both factors round to 100
    // %: it sets both to exactly 1 and applies them. The other-zoom items leave the factors to the
    // procedure they call, and numbers that stand for no command change nothing.
    const Case cases[] = {
        {"physical size at 300 dpi", kZoomphysisch, 1, 1, 300, 300, 0.24, 0.24, "apply"},
        {"physical size, unequal resolutions", kZoomphysisch, 1, 1, 300, 150, 0.24, 0.48, "apply"},
        {"a step", 6, 1, 1, 72, 72, 0.0833, 0.0833, "apply"},
        {"the current step does nothing", 14, 1, 1, 72, 72, 1, 1, ""},
        {"the current step, factors slightly apart", 14, 1, 1.001, 72, 72, 1, 1, "apply"},
        {"the last step", kZoomletzterschritt, 1, 1, 72, 72, 50, 50, "apply"},
        {"other proportional zoom", kZoomanderesproportional, 1, 1, 72, 72, 1, 1, "proportional"},
        {"other non-proportional zoom", kZoomanderesunproportional, 1, 1, 72, 72, 1, 1, "non-proportional"},
        {"item 0", 0, 1, 1, 72, 72, 1, 1, ""},
        {"item 25", 25, 1, 1, 72, 72, 1, 1, ""},
        {"item 28", 28, 1, 1, 72, 72, 1, 1, ""},
        {"item 30", 30, 1, 1, 72, 72, 1, 1, ""},
    };
    for (const Case& c : cases) {
        Bildrec* b = Image(1000, 1000, 1);
        b->Zoomfaktorx = c.zx;
        b->Zoomfaktory = c.zy;
        b->Aufloesungx = c.resx;
        b->Aufloesungy = c.resy;
        gAufrufe.clear();
        // 33 and 44 are arbitrary markers; they must reach the called procedure unchanged and in
        // this order.
        Menueauswerten(b, c.item, Anwenden, Proportionalanders, Unproportionalanders, 33, 44);
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, c.wantX) << c.what;
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, c.wantY) << c.what;
        if (*c.called) {
            // Has to stop the test on failure, since the lines below read the first entry.
            ASSERT_EQ(gAufrufe.size(), 1u) << c.what;
            EXPECT_EQ(gAufrufe[0].wer, c.called) << c.what;
            EXPECT_EQ(gAufrufe[0].x, 33) << c.what;
            EXPECT_EQ(gAufrufe[0].y, 44) << c.what;
        } else {
            EXPECT_TRUE(gAufrufe.empty()) << c.what;
        }
    }
    // Missing procedures are skipped.
    Bildrec* b = Image(1000, 1000, 1);
    // The step still takes effect without an apply procedure, and the following other-zoom
    // command, having nothing to call, leaves that 0.0833 in place.
    Menueauswerten(b, 6, nullptr, nullptr, nullptr, 0, 0);
    Menueauswerten(b, kZoomanderesproportional, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 0.0833);
}

TEST_F(ZoomStepsTest, FitToScreenOpensTheWholeImageOnTheScreen) {
    struct Case {
        const char* what;
        SInt32 w, h;
        bool rulers, footer;
        double zoom;
        Rect expected;
    };
    // The window may span 1432 pixels across, from 4 to 1436, and 852 down, from 44 to 896. Scroll
    // bars take 15, rulers 16 and the footer 32. The wide image gets (1432 - 15) / 2000, and its
    // height 900 * 0.7085 + 15 gives 653, so the bottom is 697. The tall one is bound by (852 -
    // 15) / 2000; its 209 + 15 pixels of width are less than the minimum, so the window stays 276
    // wide.
    const Case cases[] = {
        {"wide image", 2000, 900, false, false, 1417.0 / 2000, {44, 4, 697, 1436}},
        {"with rulers and footer", 2000, 900, true, true, 1401.0 / 2000, {44, 4, 737, 1436}},
        {"tall image, no narrower than the minimum", 500, 2000, false, false, 837.0 / 2000, {44, 4, 896, 280}},
        {"small image zoomed up", 100, 40, false, false, 14.17, {44, 4, 626, 1436}},
    };
    for (const Case& c : cases) {
        G_origingParameterPtr->Editshowrulers = c.rulers;
        Bildrec* b = Image(c.w, c.h, 1);
        b->Fussleistevorhanden = c.footer;
        // Offsets other than 0, so that the checks below prove the command moves the view back to
        // the image's corner.
        b->Srcoffsetx = b->Srcoffsety = 9;
        Menueauswerten(b, kZoombildschirm, Anwenden, nullptr, nullptr, 0, 0);
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, c.zoom) << c.what;
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, c.zoom) << c.what;
        EXPECT_EQ(RectText(Content(b)), RectText(c.expected)) << c.what;
        EXPECT_EQ(b->Srcoffsetx, 0) << c.what;
        EXPECT_EQ(b->Srcoffsety, 0) << c.what;
        // Fitting to the screen does its own work on the window and does not go through the apply
        // procedure.
        EXPECT_TRUE(gAufrufe.empty()) << c.what;
    }
}

TEST_F(ZoomStepsTest, FitToWindowKeepsTheWindowsSize) {
    G_origingParameterPtr->Editshowrulers = 1;
    Bildrec* b = Image(800, 300, 3);
    b->Fussleistevorhanden = true;
    b->Srcoffsetx = 50;
    Menueauswerten(b, kZoomfenster, Anwenden, nullptr, nullptr, 0, 0);
    // Room: 415 - 16 - 15 = 384 wide, 315 - 16 - 32 - 15 = 252 high.
    EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 384.0 / 800);
    EXPECT_DOUBLE_EQ(b->Zoomfaktory, 384.0 / 800);
    EXPECT_EQ(b->Srcoffsetx, 0);
    EXPECT_EQ(RectText(Content(b)), RectText(Rect{60, 40, 375, 455}));
    EXPECT_TRUE(gAufrufe.empty());
}

TEST_F(ZoomStepsTest, ZoomInAndOutItemsCentreOnTheWindowsMiddle) {
    struct Case {
        SInt16 item;
        double zoom;
        SInt32 srcx, srcy;
    };
    // The middle (207, 157) at 1.5: 207 - 200 / 1.5 and 157 - 150 / 1.5; at
    // 0.85 both come out below 0 and the view starts at the image's corner.
    const Case cases[] = {{kZoomrein, 1.5, 74, 57}, {kZoomraus, 0.85, 0, 0}};
    for (const Case& c : cases) {
        Bildrec* b = Image(1000, 1000, 1);
        // A menu command brings no mouse point, so the middle of the window takes its place.
        Menueauswerten(b, c.item, Anwenden, nullptr, nullptr, 0, 0);
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, c.zoom) << c.item;
        EXPECT_EQ(b->Srcoffsetx, c.srcx) << c.item;
        EXPECT_EQ(b->Srcoffsety, c.srcy) << c.item;
    }
}

TEST_F(ZoomStepsTest, ZoomToSelection) {
    // The selection fills 90 % of the room along its tighter axis and its
    // centre goes to the middle of the view (within the image), wherever it
    // lies: beyond 32767 pixels too, and with no width or no height.
    struct Case {
        const char* what;
        bool selection;
        SInt32 w, h;
        PrvLongRect rect;
        double zoom;
        SInt32 srcx, srcy;  // -1: the selection's centre is in the middle of the view
    };
    // With room for 400 pixels, 90 % is 360: a selection of 100 x 50 allows 3.6 across and 7.2
    // down, and the smaller wins. An axis without extent sets no limit, which leaves 7.2 for "no
    // width" and the largest step, 50, for a point. At 3.6 about 111 image pixels are in view, so
    // near the far corner the offset stops at 1000 - 111 = 889.
    const Case cases[] = {
        {"100 x 50 at (200, 100)", true, 1000, 1000, {200, 100, 300, 150}, 3.6, -1, -1},
        {"reversed corners", true, 1000, 1000, {300, 150, 200, 100}, 3.6, -1, -1},
        {"near the far corner", true, 1000, 1000, {900, 940, 1000, 990}, 3.6, 889, 889},
        {"at the top left", true, 1000, 1000, {0, 0, 100, 50}, 3.6, 0, 0},
        {"beyond 16 bits", true, 100000, 90000, {70000, 40000, 70100, 40050}, 3.6, -1, -1},
        {"no width", true, 1000, 1000, {200, 100, 200, 150}, 7.2, -1, -1},
        {"a single point", true, 1000, 1000, {500, 500, 500, 500}, 50, -1, -1},
        {"no selection", false, 1000, 1000, {200, 100, 300, 150}, 1, 5, 6},
    };
    for (const Case& c : cases) {
        Bildrec* b = Image(Rect{60, 40, 475, 455}, c.w, c.h, 1);  // room 400 x 400
        // Offsets the case without a selection must find untouched.
        b->Srcoffsetx = 5;
        b->Srcoffsety = 6;
        if (c.selection) b->Markierungsregion = NewRgn();
        b->Markierungsrect = c.rect;
        Menueauswerten(b, kZoomauswahl, Anwenden, nullptr, nullptr, 0, 0);
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, c.zoom) << c.what;
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, c.zoom) << c.what;
        // The number of image pixels in view along an axis, horizontal for false and vertical for
        // true.
        const SInt32 sichtx = pv::windows::Sichtbarebildpixelachse(b, false);
        const SInt32 sichty = pv::windows::Sichtbarebildpixelachse(b, true);
        if (c.srcx >= 0) {
            EXPECT_EQ(b->Srcoffsetx, c.srcx) << c.what;
            EXPECT_EQ(b->Srcoffsety, c.srcy) << c.what;
        } else {
            const double mx = (c.rect.left + c.rect.right) / 2.0, my = (c.rect.top + c.rect.bottom) / 2.0;
            // Offsets are whole pixels and the centre may fall on a half, hence the tolerance of
            // one pixel.
            EXPECT_NEAR(b->Srcoffsetx + sichtx / 2.0, mx, 1.0) << c.what;
            EXPECT_NEAR(b->Srcoffsety + sichty / 2.0, my, 1.0) << c.what;
        }
        if (c.selection) {
            // The whole selection is in view.
            EXPECT_LE(b->Srcoffsetx, std::min(c.rect.left, c.rect.right)) << c.what;
            EXPECT_LE(b->Srcoffsety, std::min(c.rect.top, c.rect.bottom)) << c.what;
            EXPECT_GE(b->Srcoffsetx + sichtx, std::max(c.rect.left, c.rect.right)) << c.what;
            EXPECT_GE(b->Srcoffsety + sichty, std::max(c.rect.top, c.rect.bottom)) << c.what;
        }
    }
}

TEST_F(ZoomStepsTest, ZoomToolClickStepsAndDragZoomsToTheRectangle) {
    struct Case {
        const char* what;
        SInt32 w, h;
        Point from, to;  // (v, h) in the window
        double zoom;
        SInt32 srcx, srcy;
    };
    // A click at h 300, v 200 keeps that point in the middle: 300 - 200 / 1.5 = 167 and 200 - 150
    // / 1.5 = 100. For drags the zoom is 400 divided by the width drawn, so 50 pixels give 8. The
    // height follows the image's proportions, not the mouse: the drag up and left covers only v
    // 180 to 200, yet the view starts at 150, the top of a 50 x 50 square measured from the
    // starting point.
    const Case cases[] = {
        {"a click steps around the point", 1000, 1000, {200, 300}, {200, 300}, 1.5, 167, 100},
        {"3 pixels both ways is still a click", 1000, 1000, {200, 300}, {203, 303}, 1.5, 167, 100},
        {"4 pixels one way only is a click", 1000, 1000, {200, 300}, {202, 310}, 1.5, 167, 100},
        {"4 pixels both ways zooms to the rectangle", 1000, 1000, {100, 100}, {104, 104}, 100, 100, 100},
        {"a drag down and right", 1000, 1000, {100, 100}, {130, 150}, 8, 100, 100},
        {"a drag up and left", 1000, 1000, {200, 200}, {180, 150}, 8, 150, 150},
        {"keeps the image's proportions", 2000, 1000, {100, 100}, {150, 200}, 4, 100, 100},
    };
    for (const Case& c : cases) {
        Bildrec* b = Image(c.w, c.h, 1);
        // Read before the drag at its starting point, a corner of the frame, where a frame left
        // behind would show.
        const RGBColor before = Pixel(b->Bildfenster, c.from.h, c.from.v);
        Zoomtool(b, c.from, c.to, false);
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, c.zoom) << c.what;
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, c.zoom) << c.what;
        EXPECT_EQ(b->Srcoffsetx, c.srcx) << c.what;
        EXPECT_EQ(b->Srcoffsety, c.srcy) << c.what;
        // The inverted frame has been framed away again.
        EXPECT_TRUE(pvtest::ColorIs(Pixel(b->Bildfenster, c.from.h, c.from.v), before)) << c.what;
    }
}

TEST_F(ZoomStepsTest, ProportionalComparesRoundedPercentages) {
    Bildrec* b = Image(100, 100, 1);
    // Whole percentages are compared: 8.33 and 8.34 both round to 8 and count as equal, while 100
    // and 100.6 give 100 and 101 and do not.
    const struct {
        double zx, zy;
        bool proportional;
    } cases[] = {{1, 1, true}, {1, 1.004, true}, {1, 1.006, false}, {0.5, 1, false}, {0.0833, 0.0834, true}};
    for (const auto& c : cases) {
        b->Zoomfaktorx = c.zx;
        b->Zoomfaktory = c.zy;
        EXPECT_EQ(Proportional(b), c.proportional) << c.zx << "/" << c.zy;
    }
}

}  // namespace
