// Dialog lifecycle, remembered positions and window helpers.
#include "foundation/DialogLifecycle.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/dialog_test_support.h"

namespace {

using pvtest::ContentOf;
using pvtest::kTestDialog;
using pvtest::kTestDialog2;

// Fixture that keeps the test dialogs' resources open for the length of one test. Tests that open
// such a dialog assert resources_.ok() first, so a failed resource setup shows up as itself and
// not as a nil dialog.
class DialogLifecycleTest : public pvtest::DialogEngineTest {
protected:
    pvtest::DialogResources resources_;
};

TEST_F(DialogLifecycleTest, StackGrowsAndShrinksInOrder) {
    ASSERT_TRUE(resources_.ok());
    EXPECT_EQ(G_dialoganz, 0);
    DialogRef a = Dialogzeichnen(kTestDialog);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(G_dialoganz, 1);
    DialogRef b = Dialogzeichnen(kTestDialog2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(G_dialoganz, 2);
    // The count before opening is the slot the new dialog gets: the second one lands at index 1.
    // G_dialogarr and G_dialogindex are parallel, so the template id must sit in the same slot as
    // the DialogRef.
    EXPECT_EQ(G_dialogarr[1], b);
    EXPECT_EQ(G_dialogindex[1], kTestDialog2);

    // The new dialog is in front, its port current, with asynchronous drag.
    EXPECT_EQ(FrontWindow(), GetDialogWindow(b));
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(port, GetDialogPort(b));
    WindowAttributes attrs = 0;
    GetWindowAttributes(GetDialogWindow(b), &attrs);
    EXPECT_NE(attrs & kWindowAsyncDragAttribute, 0u);

    // Removing the top entry has to lower the count and also set its slot to nil, so that
    // G_dialogarr keeps no reference to a disposed dialog.
    Dialogloeschen(b);
    EXPECT_EQ(G_dialoganz, 1);
    EXPECT_EQ(G_dialogarr[0], a);
    EXPECT_EQ(G_dialogindex[0], kTestDialog);
    EXPECT_EQ(G_dialogarr[1], nullptr);
    Dialogloeschen(a);
    EXPECT_EQ(G_dialoganz, 0);
    // Nil is accepted even on an empty stack, and the count must not drop below zero.
    Dialogloeschen(nullptr);
    EXPECT_EQ(G_dialoganz, 0);
}

TEST_F(DialogLifecycleTest, Dialog483IsFittedToTheMainScreen) {
    ASSERT_TRUE(resources_.ok());
    pv::ui::SetScreenSize(1024, 768);
    DialogRef d = Dialogzeichnen(kVollbilddialog);
    ASSERT_NE(d, nullptr);
    const Rect content = ContentOf(GetDialogWindow(d));
    // On 1024 x 768 the content spans 2 to 1022 across and 44 to 766 down, which leaves 2 pixels
    // free at the left, right and bottom.
    EXPECT_EQ(content.top, 44);
    EXPECT_EQ(content.left, 2);
    EXPECT_EQ(content.right - content.left, 1024 - 4);
    EXPECT_EQ(content.bottom - content.top, 768 - 46);
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, 9, &kind, &h, &box);
    // Item 9 keeps its top left corner at (10, 120) and grows to 4 pixels from the content's right
    // and bottom edges: 1020 - 4 = 1016 and 722 - 4 = 718.
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.left, 120);
    EXPECT_EQ(box.right, 1024 - 4 - 4);
    EXPECT_EQ(box.bottom, 768 - 46 - 4);
    // The dialog item's rectangle and the bounds of its control are read separately, so a fit that
    // changed only one of the two fails here.
    ControlRef c = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(d, 9, &c), noErr);
    Rect cbox{};
    GetControlBounds(c, &cbox);
    EXPECT_EQ(cbox.right, box.right);
    EXPECT_EQ(cbox.bottom, box.bottom);
    // Other dialogs keep their template's place.
    DialogRef other = Dialogzeichnen(kTestDialog);
    EXPECT_EQ(Dialogpositionholen(other), Positionpacken(pvtest::kTestDialogBounds.top, pvtest::kTestDialogBounds.left));
    Dialogloeschen(other);
    Dialogloeschen(d);
}

TEST_F(DialogLifecycleTest, MissingTemplateGivesNilAndLeavesStack) {
    // A failed open has to leave before anything is registered; otherwise a nil entry would take
    // up a slot.
    EXPECT_EQ(Dialogzeichnen(32000), nullptr);
    EXPECT_EQ(G_dialoganz, 0);
}

TEST_F(DialogLifecycleTest, EleventhDialogIsLoggedAndNotRegistered) {
    ASSERT_TRUE(resources_.ok());
    // Verbose output is switched on before the overflow, whose message is then looked for on
    // stderr.
    G_origingParameterPtr->Miscverboseconsole = 1;
    DialogRef opened[kDialogStackMax] = {};
    // The same template fills the whole stack: equal ids are allowed, and each opening takes a
    // slot of its own.
    for (SInt32 i = 0; i < kDialogStackMax; ++i) opened[i] = Dialogzeichnen(kTestDialog2);
    EXPECT_EQ(G_dialoganz, kDialogStackMax);

    // Capturing starts after the stack is full, so the text found can only come from the eleventh
    // call.
    testing::internal::CaptureStderr();
    DialogRef eleventh = Dialogzeichnen(kTestDialog);
    const std::string out = testing::internal::GetCapturedStderr();
    // A full stack is not a failure to open. The caller still gets a working reference and has to
    // close it.
    ASSERT_NE(eleventh, nullptr);
    EXPECT_NE(out.find("DialogArr full!"), std::string::npos) << out;
    EXPECT_EQ(G_dialoganz, kDialogStackMax);
    for (SInt32 i = 0; i < kDialogStackMax; ++i) EXPECT_EQ(G_dialogarr[i], opened[i]);

    // Closing the unregistered dialog leaves the stack as it is.
    Dialogloeschen(eleventh);
    EXPECT_EQ(G_dialoganz, kDialogStackMax);
    for (SInt32 i = kDialogStackMax - 1; i >= 0; --i) Dialogloeschen(opened[i]);
    EXPECT_EQ(G_dialoganz, 0);
}

TEST(DialogPositionPacking, TopLowLeftHigh) {
    // The left value goes into the upper 16 bits and the top into the lower 16: 0x0120 and 0x0050
    // give 0x01200050.
    EXPECT_EQ(Positionpacken(0x0050, 0x0120), 0x01200050);
    EXPECT_EQ(Positionoben(0x01200050), 0x50);
    EXPECT_EQ(Positionlinks(0x01200050), 0x120);
    // -5 is 0xFFFB in 16 bits, so the packed value is 0x0007FFFB. The sign has to come back on
    // reading, and its bits must not spill into the upper half while packing, or the left value 7
    // would be lost.
    EXPECT_EQ(Positionoben(Positionpacken(-5, 7)), -5);
    EXPECT_EQ(Positionlinks(Positionpacken(-5, 7)), 7);
}

// A 400 x 80 window; the screen is 1440 x 900 with the 22-pixel menu bar.
class WindowPositionTest : public pvtest::DialogEngineTest {
protected:
    // Returns a hidden window. The Rect order is top, left, bottom, right, so it starts at top
    // 200, left 100, the position the tests expect again whenever a move is refused.
    WindowRef MakeWindow() {
        const Rect bounds{200, 100, 280, 500};
        WindowRef w = Prvfenstererzeugen(Str255("Window"), bounds, true, false);
        // The ASSERT_ macros return without a value and cannot be used in a function that returns
        // a window, so a nil is reported here and still handed on.
        EXPECT_NE(w, nullptr);
        return w;
    }
};

TEST_F(WindowPositionTest, RememberedPositionRoundTrips) {
    WindowRef w = MakeWindow();
    EXPECT_EQ(Fensterpositionholen(w), Positionpacken(200, 100));
    // With false as the last argument the window is moved but stays hidden.
    Fensterpositionsetzen(w, Positionpacken(300, 250), false);
    EXPECT_EQ(Fensterpositionholen(w), Positionpacken(300, 250));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(Fensterpositionholen(nullptr), 0);
}

TEST_F(WindowPositionTest, TestsOfTheSecondPoint) {
    struct Case {
        const char* what;
        SInt16 top, left;
        bool window;  // Fensterpositionsetzen moves
        bool dialog;  // Dialogpositionsetzen moves
    };
    // In the second case the bottom is 850 + 80 = 930, below the 900 screen rows, so the window
    // setter refuses; the middle of the right edge, 850 + 40 = 890, is still on screen, so the
    // dialog setter moves. In the third, 300 fits but 1100 + 400 = 1500 passes the 1440 columns,
    // and both refuse.
    const Case cases[] = {
        {"fully on screen", 300, 300, true, true},
        {"bottom hangs off, middle of right edge on", 850, 300, false, true},
        {"right edge off the screen", 300, 1100, false, false},
        {"top-left off all screens", 2000, 100, false, false},
        {"top-left in the menu bar", 5, 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRef w = MakeWindow();
        Fensterpositionsetzen(w, Positionpacken(c.top, c.left), false);
        EXPECT_EQ(Fensterpositionholen(w), c.window ? Positionpacken(c.top, c.left) : Positionpacken(200, 100));
        // The dialog setter gets a fresh window, because the first may already stand at the new
        // position and would hide a refusal.
        WindowRef d = MakeWindow();
        Dialogpositionsetzen(d, Positionpacken(c.top, c.left), false);
        EXPECT_EQ(Fensterpositionholen(d), c.dialog ? Positionpacken(c.top, c.left) : Positionpacken(200, 100));
        DisposeWindow(w);
        DisposeWindow(d);
    }
}

TEST_F(WindowPositionTest, ZeroOnlyShowsAndOhnegrayMovesAnywhere) {
    WindowRef w = MakeWindow();
    // A packed 0 means that no position is remembered: the window is shown where it stands and not
    // moved to the screen's corner.
    Fensterpositionsetzen(w, 0, true);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(Fensterpositionholen(w), Positionpacken(200, 100));

    WindowRef d = MakeWindow();
    Dialogpositionsetzen(d, 0, true);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(Fensterpositionholen(d), Positionpacken(200, 100));

    WindowRef o = MakeWindow();
    // This setter does no screen test: top 2000, left 3000 lies far outside 1440 x 900 and is
    // taken all the same. A packed 0 still means "do not move", as the second call shows.
    Fensterpositionsetzenohnegray(o, Positionpacken(2000, 3000), false);
    EXPECT_EQ(Fensterpositionholen(o), Positionpacken(2000, 3000));
    EXPECT_FALSE(IsWindowVisible(o));
    Fensterpositionsetzenohnegray(o, 0, true);
    EXPECT_EQ(Fensterpositionholen(o), Positionpacken(2000, 3000));
    EXPECT_TRUE(IsWindowVisible(o));
}

TEST_F(WindowPositionTest, VisibleTestsTheCornerOnly) {
    EXPECT_FALSE(Fensterpositionvisible(0));
    EXPECT_TRUE(Fensterpositionvisible(Positionpacken(100, 100)));
    // Row 899 and column 1439 are the last ones on the screen. The lower and right limits are
    // exclusive, so row 900 already fails.
    EXPECT_TRUE(Fensterpositionvisible(Positionpacken(899, 1439)));
    EXPECT_FALSE(Fensterpositionvisible(Positionpacken(900, 100)));
    EXPECT_FALSE(Fensterpositionvisible(Positionpacken(10, 100)));  // menu bar
    EXPECT_FALSE(Fensterpositionvisible(Positionpacken(-20, -20)));
}

TEST_F(WindowPositionTest, DialogPositionOfADialog) {
    // This fixture opens no dialog resources itself, so the test holds them in a local object that
    // outlives the dialog.
    pvtest::DialogResources resources;
    ASSERT_TRUE(resources.ok());
    DialogRef d = Dialogzeichnen(kTestDialog);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Dialogpositionholen(d), Positionpacken(pvtest::kTestDialogBounds.top, pvtest::kTestDialogBounds.left));
    Dialogpositionsetzen(d, Positionpacken(400, 600), true);
    EXPECT_EQ(Dialogpositionholen(d), Positionpacken(400, 600));
    EXPECT_EQ(Dialogpositionholen(nullptr), 0);
    Dialogloeschen(d);
}

TEST_F(WindowPositionTest, CreatedWindowsGetTheirAttributes) {
    struct Case {
        const char* what;
        Rect bounds;
        bool document, resizable;
        WindowClass cls;
        // All bits in set must be present and all bits in clear absent; bits named in neither are
        // not checked.
        WindowAttributes set, clear;
    };
    const WindowAttributes docBase = kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                     kWindowCollapseBoxAttribute | kWindowAsyncDragAttribute;
    const WindowAttributes floatBase = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowAsyncDragAttribute;
    // The resizable flag adds only the resize attribute. The side title bar depends on a palette's
    // height: 116 - 100 = 16 gets one, 120 - 100 = 20 does not. Palettes have no full zoom box,
    // unlike documents.
    const Case cases[] = {
        {"document", Rect{100, 100, 300, 400}, true, false, kDocumentWindowClass, docBase,
         kWindowResizableAttribute | kWindowSideTitlebarAttribute},
        {"resizable document", Rect{100, 100, 300, 400}, true, true, kDocumentWindowClass,
         docBase | kWindowResizableAttribute, kWindowSideTitlebarAttribute},
        {"palette 20 high", Rect{100, 100, 120, 400}, false, false, kFloatingWindowClass, floatBase,
         kWindowSideTitlebarAttribute | kWindowResizableAttribute | kWindowFullZoomAttribute},
        {"palette 16 high", Rect{100, 100, 116, 400}, false, true, kFloatingWindowClass,
         floatBase | kWindowSideTitlebarAttribute | kWindowResizableAttribute, kWindowFullZoomAttribute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRef w = Prvfenstererzeugen(Str255("Title"), c.bounds, c.document, c.resizable);
        ASSERT_NE(w, nullptr);
        WindowClass cls = 0;
        GetWindowClass(w, &cls);
        EXPECT_EQ(cls, c.cls);
        WindowAttributes attrs = 0;
        GetWindowAttributes(w, &attrs);
        EXPECT_EQ(attrs & c.set, c.set);
        EXPECT_EQ(attrs & c.clear, 0u);
        EXPECT_FALSE(IsWindowVisible(w));
        Str255 title;
        GetWTitle(w, title);
        EXPECT_EQ(title, "Title");
        DisposeWindow(w);
    }
    // An empty rectangle gives nil, not a window of size zero, so callers have to test the result.
    EXPECT_EQ(Prvfenstererzeugen(Str255("Empty"), Rect{100, 100, 100, 100}, true, false), nullptr);
}

TEST_F(WindowPositionTest, ShowHideAndDisposeWithAndWithoutZoomEffect) {
    // The zoom effect may change how a window appears or goes, but not the resulting state, so
    // both settings run the same checks for both window kinds.
    for (SInt32 zoom : {0, 1}) {
        SCOPED_TRACE(zoom);
        G_origingParameterPtr->Displayusezoomeffect = zoom;
        for (bool document : {true, false}) {
            WindowRef w = Prvfenstererzeugen(Str255("W"), Rect{100, 100, 200, 300}, document, false);
            ASSERT_NE(w, nullptr);
            Prvfenstershow(w);
            EXPECT_TRUE(IsWindowVisible(w));
            Prvfensterhide(w);
            EXPECT_FALSE(IsWindowVisible(w));
            // Shown once more so that Prvfensterloeschen has to deal with a visible window.
            Prvfenstershow(w);
            Prvfensterloeschen(w);
            // The caller's own variable is set to nil, so it cannot be used after the window is
            // gone.
            EXPECT_EQ(w, nullptr);
        }
    }
    WindowRef none = nullptr;
    Prvfensterloeschen(none);
    Prvfenstershow(nullptr);
    Prvfensterhide(nullptr);
    Invalfenster(nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(WindowPositionTest, InvalfensterInvalidatesTheWholeContent) {
    WindowRef w = MakeWindow();
    ShowWindow(w);
    EventRecord e;
    // Pending events are drained first, so that the update found later can only come from
    // Invalfenster. BeginUpdate and EndUpdate empty the update region; without them the same
    // update event would be reported again and again.
    while (GetNextEvent(everyEvent, &e)) {
        if (e.what == updateEvt) {
            BeginUpdate(reinterpret_cast<WindowRef>(e.message));
            EndUpdate(reinterpret_cast<WindowRef>(e.message));
        }
    }
    EXPECT_FALSE(EventAvail(updateMask, &e));
    Invalfenster(w);
    // EventAvail only looks and leaves the event pending, so the update region is still intact
    // when it is measured below.
    ASSERT_TRUE(EventAvail(updateMask, &e));
    EXPECT_EQ(reinterpret_cast<WindowRef>(e.message), w);
    RgnHandle rgn = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, rgn);
    Rect box{};
    GetRegionBounds(rgn, &box);
    EXPECT_EQ(box.bottom - box.top, 80);
    EXPECT_EQ(box.right - box.left, 400);
    DisposeRgn(rgn);
}

TEST(WindowHelpers, Constants) {
    EXPECT_EQ(Scrollbarprocholen(true), 386);
    EXPECT_EQ(Scrollbarprocholen(false), 384);
    EXPECT_EQ(Windowaddwert(), 0);
}

TEST_F(DialogLifecycleTest, ProgrammresourceSwitchesToTheApplicationFile) {
    ASSERT_TRUE(resources_.ok());
    UseResFile(resources_.ref());
    // Programmresource remembers the current resource file before switching, and Originalresource
    // goes back to it, so the two calls belong together as a pair.
    Programmresource();
    EXPECT_EQ(CurResFile(), pv::res::ApplicationResFile());
    Originalresource();
    EXPECT_EQ(CurResFile(), resources_.ref());
}

TEST_F(DialogLifecycleTest, WaitingDiscardsQueuedInputAndReturnsHeadless) {
    pv::ui::driver::Click(Point{500, 500});
    pv::ui::driver::TypeKey('a');
    // Must throw away the queued click and key and then return, since without a user no new input
    // would ever end the wait.
    Aufmausklickodertastewarten();
    EventRecord e;
    EXPECT_FALSE(EventAvail(mDownMask | mUpMask | keyDownMask | keyUpMask, &e));
}

}  // namespace
