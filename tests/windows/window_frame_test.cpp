// Size and place of image windows on a headless 1440 x 900 screen: fitting
// the window to the zoomed image, the minimum and movie sizes, the zoom that
// follows the size, the largest-size command, the grow box, the resizing and
// re-centring after a zoom step, and when an operation should refit.
#include <gtest/gtest.h>

#include "platform/ui/Events.h"
#include "records/Globals.h"
#include "window_frame_support.h"

namespace {

using pvtest::WindowFrameTest;
using pvtest::RectText;

// Rect lists top, left, bottom, right, so the width is 455 - 40 = 415 and the height 375 - 60 =
// 315. The fixture's Image(w, h, zoom) opens its window on these same numbers, and the grow box
// and zoom tests count on that.
constexpr Rect kFenster{60, 40, 375, 455};  // the usual test window: 415 x 315 at (40, 60)

struct Groesse {
    SInt32 w, h;
};

// Takes differences of the port's edges, so the result does not depend on the port's origin or on
// where the window stands.
Groesse Portgroesse(const Bildrec* b) {
    Groesse g{};
    Rect r{};
    GetWindowPortBounds(b->Bildfenster, &r);
    g.w = r.right - r.left;
    g.h = r.bottom - r.top;
    return g;
}

// Each case opens a new window at its start rectangle, fits it once and compares all four global
// edges, so a wrong position shows up as well as a wrong size.
TEST_F(WindowFrameTest, FenstermaxFitsTheWindowToTheZoomedImage) {
    struct Case {
        const char* what;
        Rect start;
        SInt32 w, h;
        double zoom;
        bool rulers, footer;
        SInt32 panel;
        // With 0, 0 the content size comes from the image and its zoom; other values replace it.
        SInt32 argW, argH;
        bool reposition;
        Rect expected;  // content, global
    };
    // The scroll bars add 15 each way: 500 x 350 becomes 515 x 365, from (40, 60) to (555, 425).
    // Rulers add 16 to both directions and the footer 32 to the height, giving 531 x 413. At a
    // third, 1501 / 3 = 500.33 counts as 501 and gives 516. The tool panel adds its 100 to the
    // height; with rulers and footer the 497 is 350 + 15 + 32 + 100, without the 16 for the
    // rulers.
    const Case cases[] = {
        {"stays where it stands", kFenster, 500, 350, 1, false, false, 0, 0, 0, false, {60, 40, 425, 555}},
        {"moves to the top-left when asked", kFenster, 500, 350, 1, false, false, 0, 0, 0, true, {44, 4, 409, 519}},
        {"rulers and footer", kFenster, 500, 350, 1, true, true, 0, 0, 0, false, {60, 40, 473, 571}},
        {"zoomed sizes round up from .51", kFenster, 1501, 1201, 1.0 / 3, false, false, 0, 0, 0, false,
         {60, 40, 476, 556}},
        {"cut to the screen", kFenster, 3000, 2000, 1, false, false, 0, 0, 0, false, {60, 40, 896, 1436}},
        {"cut to the screen, moved", kFenster, 3000, 2000, 1, false, false, 0, 0, 0, true, {44, 4, 896, 1436}},
        // A window is never made with its title bar under the menu bar: asked
        // for at 30 it opens at 44 (and stays in its column).
        {"a top-left under the menu bar moves", {30, 40, 345, 455}, 500, 350, 1, false, false, 0, 0, 0, false,
         {44, 40, 409, 555}},
        {"kept in place but not past the screen", {500, 1000, 700, 1300}, 1300, 800, 1, false, false, 0, 0, 0,
         false, {500, 1000, 896, 1436}},
        {"no lower than the minimum", kFenster, 400, 100, 1, false, false, 0, 0, 0, false, {60, 40, 256, 455}},
        // The panel's rows at column width 203 need a window of 1340.
        {"tool panel: narrow content becomes the panel's width", kFenster, 500, 350, 1, true, true, 100, 0, 0, true,
         {44, 4, 541, 1344}},
        {"tool panel: a content of 1350 stays", kFenster, 500, 350, 1, false, false, 100, 1350, 350, true,
         {44, 4, 509, 1369}},
        {"tool panel: a content of 999 becomes the panel's width", kFenster, 500, 350, 1, false, false, 100, 999,
         350, true, {44, 4, 509, 1344}},
        {"a given content size", kFenster, 500, 350, 1, false, false, 0, 700, 400, true, {44, 4, 459, 719}},
    };
    for (const Case& c : cases) {
        G_origingParameterPtr->Editshowrulers = c.rulers;
        Bildrec* b = Image(c.start, c.w, c.h, c.zoom);
        b->Fussleistevorhanden = c.footer;
        b->Werkzeugleistenhoehe = c.panel;
        Fenstermax(b, c.argW, c.argH, c.reposition);
        EXPECT_EQ(RectText(Content(b)), RectText(c.expected)) << c.what;
    }
}

// An image is raised to the minimum size when the last argument asks for it, and its zoom stays. A
// movie is exempt from the minimum and scales with its window instead.
TEST_F(WindowFrameTest, BildgroessesetzenKeepsTheMinimumAndMoviesFollowWithTheirZoom) {
    static int filmdaten = 0;
    // The handle is the address of a plain int. It marks the record as a movie, but there is no
    // movie data behind it.
    const Movie film = reinterpret_cast<Movie>(&filmdaten);
    struct Case {
        const char* what;
        bool movie, details, minimum;
        SInt32 w, h;
        Groesse expected;
    };
    // The rows at 195 and 196 stand on both sides of the height limit. The movie row lies below
    // both minimums, so applying them by mistake would give 276 x 196 instead of 100 x 80.
    const Case cases[] = {
        {"height 195 becomes 196", false, false, true, 400, 195, {400, 196}},
        {"height 196 stays", false, false, true, 400, 196, {400, 196}},
        {"width below 276 is raised", false, false, true, 200, 300, {276, 300}},
        {"the detail bar asks 476", false, true, true, 200, 300, {476, 300}},
        {"no minimum asked", false, false, false, 200, 100, {200, 100}},
        {"a movie takes any size", true, false, true, 100, 80, {100, 80}},
    };
    for (const Case& c : cases) {
        G_origingParameterPtr->Displayshowdetailsinwindow = c.details;
        Bildrec* b = Image(200, 160, 1);
        if (c.movie) b->Bildfilm = film;
        Bildgroessesetzen(b, c.w, c.h, true, 0, c.minimum);
        const Groesse g = Portgroesse(b);
        EXPECT_EQ(g.w, c.expected.w) << c.what;
        EXPECT_EQ(g.h, c.expected.h) << c.what;
        // The record is 200 x 160, so a window of 100 x 80 is half of it in both directions.
        if (c.movie) {
            EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 0.5) << c.what;
            EXPECT_DOUBLE_EQ(b->Zoomfaktory, 0.5) << c.what;
        } else {
            EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 1.0) << c.what;
        }
        // The handle must not stay on the record, where later code could take the int for a real
        // movie.
        b->Bildfilm = nullptr;
    }
}

// The zoom is the smaller of the two ratios of free window space to image size, and both
// directions get the same value.
TEST_F(WindowFrameTest, FitToWindowAfterResizeSetsTheZoom) {
    struct Case {
        const char* what;
        bool setting, rulers, footer;
        SInt32 w, h;
        double expected;
    };
    // The window is 415 x 415, which leaves 400 x 400 inside the scroll bars. For 800 x 600 the
    // width gives 400 / 800 = 0.5, less than 400 / 600. Rulers leave 384 / 800 = 0.48. For 100 x
    // 800 the height decides: the footer leaves 368 / 800 = 0.46, while rulers alone keep 400 /
    // 800 = 0.5.
    const Case cases[] = {
        {"width decides", true, false, false, 800, 600, 0.5},
        {"rulers come off the width", true, true, false, 800, 600, 0.48},
        {"the footer comes off the height", true, false, true, 100, 800, 0.46},
        {"rulers do not come off the height", true, true, false, 100, 800, 0.5},
        {"setting off: zoom kept", false, false, false, 800, 600, 1.0},
    };
    for (const Case& c : cases) {
        G_origingParameterPtr->Displayfittowindowafterresize = c.setting;
        G_origingParameterPtr->Editshowrulers = c.rulers;
        Bildrec* b = Image(c.w, c.h, 1);
        b->Fussleistevorhanden = c.footer;
        // Offsets other than 0 show that fitting scrolls the image back to its origin.
        b->Srcoffsetx = 30;
        b->Srcoffsety = 40;
        Bildgroessesetzen(b, 415, 415, false, 0, true);
        EXPECT_NEAR(b->Zoomfaktorx, c.expected, 1e-12) << c.what;
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, b->Zoomfaktorx) << c.what;
        if (c.setting) {
            EXPECT_EQ(b->Srcoffsetx, 0) << c.what;
            EXPECT_EQ(b->Srcoffsety, 0) << c.what;
        }
    }
}

// The command moves the window to the top-left of the usable area, sizes it to the zoomed image
// with its extras, and scrolls back to the origin.
TEST_F(WindowFrameTest, LargestSizeFillsTheScreenAsFarAsTheImageNeeds) {
    struct Case {
        const char* what;
        SInt32 w, h;
        double zoom;
        bool rulers, footer;
        SInt32 panel, border, borderSize;
        Rect expected;
    };
    // 500 x 400 plus 15 for the scroll bars gives 515 x 415, so the edges are 4 + 515 = 519 and 44
    // + 415 = 459. At a third, 500.33 counts as 500 here, where Fenstermax makes it 501. A border
    // of 10 lies on both sides and adds 20 each way. With the panel, 1385 + 15 = 1400 is already
    // wider than 1340 and stays.
    const Case cases[] = {
        {"zoomed image plus scroll bars", 500, 400, 1, false, false, 0, 0, 0, {44, 4, 459, 519}},
        {"no 0.49 here", 1501, 1201, 1.0 / 3, false, false, 0, 0, 0, {44, 4, 459, 519}},
        {"rulers and footer", 500, 400, 1, true, true, 0, 0, 0, {44, 4, 507, 535}},
        {"with a border", 500, 400, 1, false, false, 0, 1, 10, {44, 4, 479, 539}},
        {"border kind other than 1 adds nothing", 500, 400, 1, false, false, 0, 2, 10, {44, 4, 459, 519}},
        // The panel's rows at column width 203 need a window of 1340.
        {"tool panel: narrower becomes the panel's width", 500, 400, 1, false, false, 100, 0, 0, {44, 4, 559, 1344}},
        {"tool panel: wider stays", 1385, 400, 1, false, false, 100, 0, 0, {44, 4, 559, 1404}},
        {"cut to the screen", 3000, 2000, 1, false, false, 0, 0, 0, {44, 4, 896, 1436}},
    };
    for (const Case& c : cases) {
        G_origingParameterPtr->Editshowrulers = c.rulers;
        G_origingParameterPtr->Editaddborder = c.border;
        G_origingParameterPtr->Editbordersize = c.borderSize;
        Bildrec* b = Image(c.w, c.h, c.zoom);
        b->Fussleistevorhanden = c.footer;
        b->Werkzeugleistenhoehe = c.panel;
        b->Srcoffsetx = b->Srcoffsety = 7;
        Bildaufmaximalegroesse(b, true);
        EXPECT_EQ(RectText(Content(b)), RectText(c.expected)) << c.what;
        EXPECT_EQ(b->Srcoffsetx, 0) << c.what;
        EXPECT_EQ(b->Srcoffsety, 0) << c.what;
    }
}

// The drag is queued in the driver beforehand, so Bildgroesseaendern finds the mouse movement
// waiting when it is called.
TEST_F(WindowFrameTest, GrowBoxStopsAtTheMinimum) {
    static int filmdaten = 0;
    struct Case {
        const char* what;
        bool movie, details;
        // The size at which the mouse lets go, before any limit is applied.
        Groesse to;
        Groesse expected;
    };
    const Case cases[] = {
        {"image dragged to 200 x 150", false, false, {200, 150}, {276, 196}},
        {"with the detail bar", false, true, {200, 150}, {476, 196}},
        {"within the limits", false, false, {600, 500}, {600, 500}},
        {"a movie down to 80 x 80", true, false, {50, 50}, {80, 80}},
    };
    for (const Case& c : cases) {
        G_origingParameterPtr->Displayshowdetailsinwindow = c.details;
        Bildrec* b = Image(160, 160, 1);
        if (c.movie) b->Bildfilm = reinterpret_cast<Movie>(&filmdaten);
        // Five pixels in from the bottom-right corner of the 415 x 315 content, inside the grow
        // box.
        const Point start = Global(b, 410, 310);
        // The mouse moves by the wanted change in size. For 200 x 150 that is -215 across and -165
        // down. Point takes the vertical value first.
        pv::ui::driver::Drag(start, Point{short(start.v + c.to.h - 315), short(start.h + c.to.w - 415)});
        EventRecord e;
        // Takes the mouse-down off the queue. Without it e.where would have no meaning, so the
        // test stops here on failure.
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        Bildgroesseaendern(b, e.where);
        const Groesse g = Portgroesse(b);
        EXPECT_EQ(g.w, c.expected.w) << c.what;
        EXPECT_EQ(g.h, c.expected.h) << c.what;
        if (c.movie) {
            EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 0.5) << c.what;
        }
        b->Bildfilm = nullptr;
        // Drops whatever the drag left in the queue, so that the next case starts with its own
        // mouse-down.
        FlushEvents(everyEvent, 0);
    }
}

// After a zoom step the window is resized if the settings ask for it, and the image point x, y is
// brought to the middle of the view as far as the image's edges allow.
TEST_F(WindowFrameTest, ZoomChangeResizesAsTheSettingsSayAndRecentres) {
    struct Case {
        const char* what;
        bool after, ifSmaller, reposition;
        SInt32 panel;
        SInt32 w, h;
        double zoom;
        SInt32 x, y;
        Rect expected;
        SInt32 srcx, srcy;
    };
    // The view is 400 x 300 inside the scroll bars. Around 500, 500 the offsets are 500 - 200 =
    // 300 and 500 - 150 = 350. At 200 % half the view covers 100 x 75 image pixels, hence 400 and
    // 425. Offsets stop at 0 and at 1000 - 400 = 600 and 1000 - 300 = 700. The 200 x 150 image
    // would need 215 x 165 and gets the minimum of 276 x 196.
    const Case cases[] = {
        {"no setting: size kept, centred", false, false, false, 0, 1000, 1000, 1, 500, 500, kFenster, 300, 350},
        {"near the top-left edge", false, false, false, 0, 1000, 1000, 1, 50, 50, kFenster, 0, 0},
        {"near the bottom-right edge", false, false, false, 0, 1000, 1000, 1, 950, 950, kFenster, 600, 700},
        {"at 200 %", false, false, false, 0, 1000, 1000, 2, 500, 500, kFenster, 400, 425},
        {"narrow image, point near its right edge", false, false, false, 0, 200, 1000, 1, 190, 500, kFenster, 0,
         350},
        {"resize after scale fits the window", true, false, false, 0, 500, 350, 1, 250, 175, {60, 40, 425, 555}, 0,
         0},
        {"and repositions when asked", true, false, true, 0, 500, 350, 1, 250, 175, {44, 4, 409, 519}, 0, 0},
        {"resize if smaller shrinks a larger window", false, true, false, 0, 200, 150, 1, 100, 75,
         {60, 40, 256, 316}, 0, 0},
        {"but not one larger in one direction only", false, true, false, 0, 200, 500, 1, 100, 250, kFenster, 0,
         100},
        {"never with the tool panel", true, false, false, 100, 500, 350, 1, 0, 0, kFenster, 0, 0},
    };
    for (const Case& c : cases) {
        Parameterrec& p = *G_origingParameterPtr;
        p.Displayresizeafterscale = c.after;
        p.Displayresizeifsmaller = c.ifSmaller;
        p.Displayrepositionafterresize = c.reposition;
        Bildrec* b = Image(c.w, c.h, c.zoom);
        b->Werkzeugleistenhoehe = c.panel;
        // Any cursor but the arrow, so that the change back to 0 can be seen.
        G_mausform = 4;
        Neuegroesseauswerten(b, c.x, c.y);
        EXPECT_EQ(RectText(Content(b)), RectText(c.expected)) << c.what;
        EXPECT_EQ(b->Srcoffsetx, c.srcx) << c.what;
        EXPECT_EQ(b->Srcoffsety, c.srcy) << c.what;
        EXPECT_EQ(G_mausform, 0) << c.what;  // the arrow
    }
}

// Either setting is enough for a yes, and a tool panel with a height turns it into a no.
TEST_F(WindowFrameTest, DoresizeafterscaleFollowsTheSettingsButNotTheToolPanel) {
    struct Case {
        bool after, ifSmaller;
        SInt32 panel;
        bool expected;
    };
    const Case cases[] = {
        {false, false, 0, false}, {true, false, 0, true},  {false, true, 0, true},
        {true, true, 0, true},    {true, false, 100, false}, {false, true, 100, false},
    };
    Bildrec* b = Image(100, 100, 1);
    for (const Case& c : cases) {
        G_origingParameterPtr->Displayresizeafterscale = c.after;
        G_origingParameterPtr->Displayresizeifsmaller = c.ifSmaller;
        b->Werkzeugleistenhoehe = c.panel;
        // The message runs the three inputs together: true, false, 100 prints as 10100.
        EXPECT_EQ(Doresizeafterscale(b), c.expected) << c.after << c.ifSmaller << c.panel;
    }
    EXPECT_FALSE(Doresizeafterscale(nullptr));
}

// The window is disposed of while the record still holds its reference, so a test for nil alone
// would not notice. The calls must return without touching the record's zoom.
TEST_F(WindowFrameTest, RecordsWithoutAWindowAreLeftAlone) {
    Bildrec* b = Image(100, 100, 1);
    DisposeWindow(b->Bildfenster);
    Fenstermax(b, 0, 0, true);
    Bildgroessesetzen(b, 300, 300, true, 0, true);
    Bildaufmaximalegroesse(b, true);
    Neuegroesseauswerten(b, 10, 10);
    EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 1.0);
    Fenstermax(nullptr, 0, 0, true);
    Neuegroesseauswerten(nullptr, 0, 0);
    // Takes the dead reference off the record before the fixture's TearDown runs.
    b->Bildfenster = nullptr;
}

}  // namespace
