// Scroll bars of the document windows: the pixel rule of image windows, the
// per-mille rule of layout and list windows, the image window's bars and
// bottom-bar buttons, and the browser's thumbnail, list and width bars.
#include <gtest/gtest.h>

#include "image_window_support.h"
#include "platform/ui/Controls.h"
#include "windows/ScrollBars.h"

namespace {

using pvtest::ImageWindowTest;
using pvtest::WindowKinds;

// What a test expects of one bar, or reads from it. The tables below fill it by position: visible,
// active, minimum, maximum, value, view. In a row with active false the view is a mere filler, as
// BarIs does not compare it.
struct BarState {
    bool visible;
    bool active;
    SInt32 minimum;
    SInt32 maximum;
    SInt32 value;
    SInt32 view;
};

// Reads all six values from the control itself, so the tests judge what the user would see and not
// what the called function claims to have set.
BarState StateOf(ControlRef c) {
    return BarState{IsControlVisible(c) != 0, IsControlActive(c) != 0, GetControl32BitMinimum(c),
                    GetControl32BitMaximum(c), GetControl32BitValue(c), GetControlViewSize(c)};
}

::testing::AssertionResult BarIs(ControlRef c, const BarState& want) {
    const BarState got = StateOf(c);
    // Writes both states in the same form, so that a failed row shows at once which of the values
    // differs.
    auto show = [](const BarState& s) {
        return "visible " + std::to_string(s.visible) + " active " + std::to_string(s.active) + " range " +
               std::to_string(s.minimum) + ".." + std::to_string(s.maximum) + " value " + std::to_string(s.value) +
               " view " + std::to_string(s.view);
    };
    // The view size counts only when an active bar is wanted: an inactive bar may keep the view of
    // an earlier call and still pass. Minimum, maximum and value must match in either case.
    if (got.visible == want.visible && got.active == want.active && got.minimum == want.minimum &&
        got.maximum == want.maximum && got.value == want.value && (!want.active || got.view == want.view))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

// Builds bare controls and image records for the tests. The bars' rectangles are arbitrary, since
// the tests here look at state and numbers and not at places.
class ScrollBarsTest : public ImageWindowTest {
protected:
    // The bar starts with value, minimum, maximum and view all 0. A test that wants to see
    // something taken back must therefore first give the bar other numbers. The window owns the
    // control, so DisposeWindow removes it too.
    static ControlRef Bar(WindowRef w, Rect r = {0, 0, 16, 100}) {
        ControlRef c = nullptr;
        EXPECT_EQ(CreateScrollBarControl(w, &r, 0, 0, 0, 0, false, nullptr, &c), noErr);
        return c;
    }
    // The button starts visible and active, with a range of 0 to 1. A test for "left as it was"
    // has to deactivate it first, or it could not tell an untouched button from an activated one.
    static ControlRef Button(WindowRef w) {
        Rect r{0, 0, 15, 15};
        Str255 leer;
        return NewControl(w, &r, leer, true, 0, 0, 1, pushButProc, 0);
    }

    // An image record with a window of the port size, scroll bars and the
    // four common bottom-bar buttons; no pixels are needed here.
    Bildrec* ImageWithBars(short width, short height, SInt32 w, SInt32 h, double zoom) {
        // The rectangle is in global coordinates and starts at (40, 60); adding width and height
        // to that corner gives a port of exactly width x height, on which the expected views are
        // worked out.
        WindowRef win = WindowKinds::Window(kDocumentWindowClass, Rect{60, 40, short(60 + height), short(40 + width)});
        Bildrec* b = kinds_.Image(win);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        // Both directions get the same zoom, so one number in a test explains the horizontal and
        // the vertical view.
        b->Zoomfaktorx = b->Zoomfaktory = zoom;
        b->Horizontalschieber = Bar(win);
        b->Vertikalschieber = Bar(win);
        b->Zoomrausknopf = Button(win);
        b->Zoomreinknopf = Button(win);
        b->Infoknopf = Button(win);
        b->Farbabgleichknopf = Button(win);
        // The record goes into the fixture's list; the tests that call this helper do not dispose
        // of it themselves.
        made_.push_back(b);
        return b;
    }
};

// The pixel rule, one bar per row of the table.
TEST_F(ScrollBarsTest, PixelRuleFollowsContentViewAndOffset) {
    // offset, content and view are in image pixels; aktiv tells whether the window is the active
    // one.
    struct Case {
        const char* what;
        SInt32 offset, content, view;
        bool aktiv;
        BarState want;
    };
    // The maximum is content less view. From offset 0 a surplus of up to two pixels does not
    // count: 1000 - 998 = 2 leaves the bar inactive, 1000 - 997 = 3 makes it scroll. At offset 1
    // even a surplus of one counts, or the user could not scroll back. For an inactive window the
    // new bar is only hidden: it remains active and its numbers stay 0.
    const Case cases[] = {
        {"one pixel surplus at the start", 0, 1000, 999, true, {true, false, 0, 0, 0, 0}},
        {"two pixels surplus at the start", 0, 1000, 998, true, {true, false, 0, 0, 0, 0}},
        {"three pixels surplus scroll", 0, 1000, 997, true, {true, true, 0, 3, 0, 997}},
        {"one pixel surplus but scrolled", 1, 1000, 999, true, {true, true, 0, 1, 1, 999}},
        {"view as large as the content", 0, 500, 500, true, {true, false, 0, 0, 0, 0}},
        {"view larger than the content", 0, 500, 800, true, {true, false, 0, 0, 0, 0}},
        {"scrolled half way", 250, 1000, 500, true, {true, true, 0, 500, 250, 500}},
        {"inactive window", 250, 1000, 500, false, {false, true, 0, 0, 0, 0}},
    };
    WindowRef w = WindowKinds::Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bar for each row, so that no row can pass on numbers left by the one before.
        ControlRef bar = Bar(w);
        Bildschieberwertsetzen(w, bar, c.offset, c.content, c.view, c.aktiv);
        EXPECT_TRUE(BarIs(bar, c.want));
    }
    DisposeWindow(w);
}

// One bar goes through all the calls here, so each call has to undo what the last one set.
TEST_F(ScrollBarsTest, PixelRuleTakesBackAScrollableBar) {
    WindowRef w = WindowKinds::Window();
    ControlRef bar = Bar(w);
    // 1000 - 400 = 600 is the maximum, with the offset of 300 as its value.
    Bildschieberwertsetzen(w, bar, 300, 1000, 400, true);
    EXPECT_TRUE(BarIs(bar, {true, true, 0, 600, 300, 400}));
    // The view now exceeds the content. Deactivating is not enough: maximum and value must return
    // to 0 as well, while the bar stays visible.
    Bildschieberwertsetzen(w, bar, 0, 1000, 1200, true);
    EXPECT_TRUE(BarIs(bar, {true, false, 0, 0, 0, 0}));
    Bildschieberwertsetzen(w, bar, 0, 1000, 1200, false);
    EXPECT_FALSE(IsControlVisible(bar));
    Bildschieberwertsetzen(w, nullptr, 0, 1000, 10, true);  // a missing bar is ignored
    DisposeWindow(w);
}

// Per-mille bars of layout and list windows.
TEST_F(ScrollBarsTest, PerMilleRuleScalesValueAndViewToThousand) {
    struct Case {
        const char* what;
        SInt32 offset, content, view;
        BarState want;
    };
    // The value is offset * 1000 / (content - view) and the view is view * 1000 / content, both
    // cut off: 500000 / 1015 = 492.6 gives 492, and 985000 / 2000 = 492.5 gives 492. In the last
    // row 3000000 * 1000 is beyond a signed 32-bit number, so the product needs a wider type; its
    // view of 0.11 per mille becomes 0.
    const Case cases[] = {
        {"layout 2000 wide in 985", 500, 2000, 985, {true, true, 0, 1000, 492, 492}},
        {"at the end", 1015, 2000, 985, {true, true, 0, 1000, 1000, 492}},
        {"at the start", 0, 3000, 1000, {true, true, 0, 1000, 0, 333}},
        {"content fits", 0, 900, 985, {true, false, 0, 0, 0, 0}},
        {"offsets far beyond 16 bits", 3000000, 9000000, 1000, {true, true, 0, 1000, 333, 0}},
    };
    WindowRef w = WindowKinds::Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlRef bar = Bar(w);
        Schieberwertsetzen(w, bar, c.offset, c.content, c.view, true);
        EXPECT_TRUE(BarIs(bar, c.want));
    }
    DisposeWindow(w);
}

// A bar that was not scrollable (maximum 0) gets its value although the
// maximum rises in the same call.
TEST_F(ScrollBarsTest, PerMilleBarKeepsValueWhenItBecomesScrollable) {
    WindowRef w = WindowKinds::Window();
    ControlRef bar = Bar(w);
    // 500 fits into 985, which leaves the bar with a maximum of 0 for the next call.
    Schieberwertsetzen(w, bar, 0, 500, 985, true);
    EXPECT_TRUE(BarIs(bar, {true, false, 0, 0, 0, 0}));
    // A control limits its value to its maximum. Were the value set first, 492 would be cut to the
    // old maximum of 0, so the maximum has to rise before it.
    Schieberwertsetzen(w, bar, 500, 2000, 985, true);
    EXPECT_TRUE(BarIs(bar, {true, true, 0, 1000, 492, 492}));
    Schieberwertsetzen(w, bar, 500, 2000, 985, false);
    EXPECT_FALSE(IsControlVisible(bar));
    DisposeWindow(w);
}

TEST_F(ScrollBarsTest, SingleControlHelpersChangeOnlyWhatDiffers) {
    WindowRef w = WindowKinds::Window();
    ControlRef bar = Bar(w);
    // The maximum comes first, because a new bar's range of 0 to 0 would not accept the 20.
    SetControl32BitMaximum(bar, 50);
    SetControl32BitValue(bar, 20);
    // With false as the last argument the bar is only deactivated and keeps its value; with true,
    // further down, value and maximum are cleared too.
    Controlinaktiv(w, bar, false);
    EXPECT_FALSE(IsControlActive(bar));
    EXPECT_EQ(GetControl32BitValue(bar), 20);
    Controlaktiv(w, bar);
    EXPECT_TRUE(IsControlActive(bar));
    Controlinaktiv(w, bar, true);
    EXPECT_TRUE(BarIs(bar, {true, false, 0, 0, 0, 0}));
    Controlunsichtbar(w, bar);
    EXPECT_FALSE(IsControlVisible(bar));
    Controlsichtbar(w, bar);
    EXPECT_TRUE(IsControlVisible(bar));
    // All four helpers must accept a missing control, since not every window has every bar or
    // button.
    Controlsichtbar(w, nullptr);
    Controlunsichtbar(w, nullptr);
    Controlaktiv(w, nullptr);
    Controlinaktiv(w, nullptr, true);
    DisposeWindow(w);
}

TEST(ScrollBarsViewTest, VisibleImagePixelsRoundTheZoomedView) {
    struct Case {
        SInt32 window;
        double zoom;
        SInt32 want;
    };
    // The result is round(window / zoom - 0.5), with halves rounded up: 999 at 1.0 gives 998.5 and
    // so 999, and 100 at 3.0 gives 32.83 and so 33. A pixel that is only partly visible is thus
    // not counted. A zoom of 0 or less cannot be divided by sensibly and returns the window size
    // unchanged.
    const Case cases[] = {
        {999, 1.0, 999}, {401, 0.5, 802}, {400, 0.5, 800}, {400, 2.0, 200},
        {401, 2.0, 200},  // 200.5 - 0.5
        {402, 2.0, 201}, {100, 3.0, 33}, {500, 0.0, 500}, {500, -1.0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window) + " at " + std::to_string(c.zoom));
        EXPECT_EQ(pv::windows::Sichtbarebildpixel(c.window, c.zoom), c.want);
    }
}

// The image window: the view is the port less rulers, tool panel, footer and
// the 15-pixel scroll bars, in image pixels.
TEST_F(ScrollBarsTest, ImageWindowBarsCoverTheZoomedView) {
    // 999 image pixels visible of 1000: no scrolling from the start.
    Bildrec* b = ImageWithBars(1014, 415, 1000, 400, 1.0);
    // Across, 1014 - 15 = 999 pixels are visible; down, 415 - 15 = 400 show the whole height of
    // the image.
    pv::windows::Bildcontrolszeichnen(b, true);
    EXPECT_TRUE(BarIs(b->Horizontalschieber, {true, false, 0, 0, 0, 0}));
    EXPECT_TRUE(BarIs(b->Vertikalschieber, {true, false, 0, 0, 0, 0}));
    // The same surplus of one pixel now makes the bar usable, because the view has left the start.
    b->Srcoffsetx = 1;
    pv::windows::Bildcontrolszeichnen(b, true);
    EXPECT_TRUE(BarIs(b->Horizontalschieber, {true, true, 0, 1, 1, 999}));

    // At zoom 0.5 an image area 401 wide shows 802 pixels: an 800-pixel
    // image needs no scrolling; vertically the footer and tool panel count.
    Bildrec* h = ImageWithBars(416, 415, 800, 1000, 0.5);
    // The footer takes 32 window pixels from the height, which at this zoom are 64 image pixels.
    h->Fussleistevorhanden = true;
    pv::windows::Bildcontrolszeichnen(h, true);
    EXPECT_TRUE(BarIs(h->Horizontalschieber, {true, false, 0, 0, 0, 0}));
    // 415 - 32 - 15 = 368 window pixels = round(736 - 0.5) = 736 image pixels.
    EXPECT_TRUE(BarIs(h->Vertikalschieber, {true, true, 0, 264, 0, 736}));
    // The panel's height is in window pixels: 368 - 100 = 268 show 536 image pixels, and the
    // maximum grows to 1000 - 536 = 464.
    h->Werkzeugleistenhoehe = 100;
    pv::windows::Bildcontrolszeichnen(h, true);
    EXPECT_TRUE(BarIs(h->Vertikalschieber, {true, true, 0, 464, 0, 536}));

    // An inactive window hides both bars.
    pv::windows::Bildcontrolszeichnen(h, false);
    EXPECT_FALSE(IsControlVisible(h->Horizontalschieber));
    EXPECT_FALSE(IsControlVisible(h->Vertikalschieber));
}

TEST_F(ScrollBarsTest, MovieDocumentVerticalBarIsNeverUsable) {
    Bildrec* b = ImageWithBars(300, 300, 1000, 1000, 1.0);
    // There is no movie behind this address, so it may only be compared with nil and not passed to
    // a movie call.
    b->Bildfilm = reinterpret_cast<Movie>(&b->Filmrechteck);  // any movie that is not nil
    // A maximum other than 0 shows that the call really clears the bar. By size alone the image
    // would scroll: 300 - 15 = 285 of its 1000 rows are visible.
    SetControl32BitMaximum(b->Vertikalschieber, 40);
    pv::windows::Bildcontrolszeichnen(b, true);
    EXPECT_TRUE(BarIs(b->Vertikalschieber, {true, false, 0, 0, 0, 0}));
    // Unlike the bars of a still image, this one stays visible in an inactive window.
    pv::windows::Bildcontrolszeichnen(b, false);
    EXPECT_TRUE(IsControlVisible(b->Vertikalschieber));
    EXPECT_FALSE(IsControlActive(b->Vertikalschieber));
    // Taken out again before the record is torn down, so that nothing there treats the address as
    // a movie.
    b->Bildfilm = nullptr;
}

// The zoom buttons follow the zoom limits in front and background windows.
TEST_F(ScrollBarsTest, ZoomButtonsFollowTheZoomLimits) {
    struct Case {
        double zoom;
        bool aktiv;
        bool rausAktiv, reinAktiv;
    };
    // Zooming out ends at 0.05 and zooming in at 50. The lower limit goes by the whole percentage:
    // 0.0549 is 5 % and counts as the limit, 0.06 does not. The front or background state changes
    // only the info button, so the rows for both carry the same zoom button states.
    const Case cases[] = {
        {0.05, true, false, true},   {0.05, false, false, true},  {0.06, true, true, true},
        {0.06, false, true, true},   {49.99, true, true, true},   {49.99, false, true, true},
        {50.0, true, true, false},   {50.0, false, true, false},  {70.0, true, true, false},
        {0.0549, true, false, true},  // shown as 5 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + (c.aktiv ? " front" : " background"));
        Bildrec* b = ImageWithBars(300, 300, 100, 100, c.zoom);
        pv::windows::Bildcontrolszeichnen(b, c.aktiv);
        EXPECT_EQ(IsControlActive(b->Zoomrausknopf) != 0, c.rausAktiv);
        EXPECT_EQ(IsControlActive(b->Zoomreinknopf) != 0, c.reinAktiv);
        EXPECT_EQ(IsControlActive(b->Infoknopf) != 0, c.aktiv);
    }
}

TEST_F(ScrollBarsTest, ColourMatchingButtonNeedsAProfile) {
    Bildrec* b = ImageWithBars(300, 300, 100, 100, 1.0);
    // ImageWithBars does not create these two buttons, so the test adds them.
    b->Linealknopf = Button(b->Bildfenster);
    b->Filmknopf1 = Button(b->Bildfenster);
    // Deactivated beforehand, so that a call which wrongly activates it without a profile is
    // noticed.
    DeactivateControl(b->Farbabgleichknopf);
    pv::windows::Bildcontrolszeichnen(b, true);
    EXPECT_FALSE(IsControlActive(b->Farbabgleichknopf));  // left as it was
    EXPECT_TRUE(IsControlActive(b->Linealknopf));
    EXPECT_TRUE(IsControlActive(b->Filmknopf1));
    b->Farbprofilaktiv = true;
    pv::windows::Bildcontrolszeichnen(b, true);
    EXPECT_TRUE(IsControlActive(b->Farbabgleichknopf));
    // In the background the profile no longer matters: all four buttons go inactive.
    pv::windows::Bildcontrolszeichnen(b, false);
    for (ControlRef c : {b->Farbabgleichknopf, b->Infoknopf, b->Linealknopf, b->Filmknopf1})
        EXPECT_FALSE(IsControlActive(c));
    pv::windows::Bildcontrolszeichnen(nullptr, true);  // no record: nothing
}

// ---- Browser

TEST(ScrollBarsBrowserTest, ThumbnailMaximumCountsACutLastRow) {
    // ersteZeile is the first visible row before the call and wantErste the one after it.
    struct Case {
        const char* what;
        pv::windows::Thumbnailgitter g;
        SInt32 ersteZeile;
        SInt32 want, wantErste;
    };
    // gitter: entries, per row, visible rows, cell height, window height,
    // two heights taken off, strips. Area = H - a - b - 15 strips + 1.
    const Case cases[] = {
        {"cut last row", {100, 5, 4, 100, 449, 0, 0, 0}, 3, 17, 3},
        {"area a multiple of the cell", {100, 5, 4, 100, 399, 0, 0, 0}, 0, 16, 0},
        {"one pixel cut does not count", {100, 5, 4, 100, 400, 0, 0, 0}, 0, 16, 0},
        {"strips and heights taken off", {100, 5, 4, 100, 539, 40, 20, 2}, 0, 17, 0},
        {"everything fits", {20, 5, 4, 100, 449, 0, 0, 0}, 2, 0, 0},
        {"partial row of entries", {21, 5, 4, 100, 449, 0, 0, 0}, 0, 2, 0},
        {"first row clamped", {100, 5, 4, 100, 449, 0, 0, 0}, 40, 17, 17},
        {"no thumbnails per row counts as one", {10, 0, 4, 100, 449, 0, 0, 0}, 0, 7, 0},
        {"window smaller than its panes", {10, 1, 0, 100, 10, 60, 0, 0}, 0, 11, 0},
    };
    // The maximum is total rows less visible rows, plus one if the last row is cut by more than a
    // pixel. First row: 100 / 5 = 20 rows, less 4 is 16; the area of 450 leaves 50 over cells of
    // 100, so 17. An area of 401 leaves only 1 and stays at 16. A started row counts in full: 21
    // entries make 5 rows. If all rows fit, the maximum is 0 whatever the remainder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call may change the first row, so it gets a copy and the table stays constant.
        SInt32 erste = c.ersteZeile;
        EXPECT_EQ(pv::windows::Thumbscrollmaximum(c.g, erste), c.want);
        EXPECT_EQ(erste, c.wantErste);
    }
}

TEST(ScrollBarsBrowserTest, ListAndWidthBarsClampThePosition) {
    WindowRef w = WindowKinds::Window();
    Rect r{0, 0, 100, 16};
    ControlRef bar = nullptr;
    ASSERT_EQ(CreateScrollBarControl(w, &r, 0, 0, 0, 0, false, nullptr, &bar), noErr);

    // With 10 of 25 rows visible the last possible first row is 25 - 10 = 15, so 30 is pulled
    // back. The result tells whether the position had to change; the same call repeated returns
    // false.
    SInt32 erste = 30;
    EXPECT_TRUE(pv::windows::Zeilenschiebersetzen(bar, 10, 25, erste));  // the list got shorter
    EXPECT_EQ(erste, 15);
    EXPECT_EQ(GetControlHilite(bar), 0);
    EXPECT_EQ(GetControl32BitMaximum(bar), 15);
    EXPECT_EQ(GetControl32BitValue(bar), 15);
    EXPECT_EQ(GetControlViewSize(bar), 10);
    EXPECT_FALSE(pv::windows::Zeilenschiebersetzen(bar, 10, 25, erste));
    EXPECT_TRUE(pv::windows::Zeilenschiebersetzen(bar, 30, 25, erste));  // everything fits
    EXPECT_EQ(erste, 0);
    EXPECT_EQ(GetControlHilite(bar), kControlInactivePart);
    EXPECT_EQ(GetControl32BitMaximum(bar), 0);
    EXPECT_FALSE(pv::windows::Zeilenschiebersetzen(bar, 30, 25, erste));

    // The width bar follows the same rule in pixels: 450 - 200 = 250 is the furthest offset.
    SInt32 offset = 500;
    EXPECT_TRUE(pv::windows::Breitenschiebersetzen(bar, 200, 450, offset));
    EXPECT_EQ(offset, 250);
    EXPECT_EQ(GetControl32BitMaximum(bar), 250);
    EXPECT_EQ(GetControlViewSize(bar), 200);
    EXPECT_TRUE(pv::windows::Breitenschiebersetzen(bar, 500, 450, offset));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(GetControlHilite(bar), kControlInactivePart);

    // This one takes a finished maximum, first row and row count, such as Thumbscrollmaximum
    // yields, and must also wake the bar that the previous call made inactive.
    pv::windows::Thumbschiebersetzen(bar, 17, 3, 4);
    EXPECT_EQ(GetControlHilite(bar), 0);
    EXPECT_EQ(GetControl32BitMaximum(bar), 17);
    EXPECT_EQ(GetControl32BitValue(bar), 3);
    EXPECT_EQ(GetControlViewSize(bar), 4);
    // A maximum of 0 means there is nothing to scroll, and the bar goes inactive.
    pv::windows::Thumbschiebersetzen(bar, 0, 0, 4);
    EXPECT_EQ(GetControlHilite(bar), kControlInactivePart);
    DisposeWindow(w);
}

}  // namespace
