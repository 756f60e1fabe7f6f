// Activation and deactivation of windows: an image's palettes shown, ordered
// and hidden with it, the behaviour while a modal dialog is open, the keyword
// palette that goes and comes back with browsers, and the selection redraw.
#include <gtest/gtest.h>

#include <string>

#include "records/BrowserRecords.h"
#include "shell/WindowActivation.h"
#include "metadata/KeywordPalette.h"
#include "platform/ui/Controls.h"
#include "windows/LayoutWindow.h"
#include "foundation/window_events_support.h"

namespace {


// Position of the window in the window list (0 the frontmost).
int Place(WindowRef w) {
    // Hidden windows are counted too, as the window list contains them. A window that is not in
    // the list gives -1, which is less than any real position.
    int i = 0;
    for (WindowRef x = GetWindowList(); x; x = GetNextWindow(x), ++i)
        if (x == w) return i;
    return -1;
}

class WindowActivationTest : public pvtest::WindowEventsTest {
protected:
    // An image with a navigator and (made later, so in front) a tool box.
    Bildrec* ImageWithPalettes() {
        Bildrec* b = Image();
        b->Referenzfenster = Palette({60, 400, 160, 520});
        b->Werkzeugfenster = Palette({60, 560, 300, 620});
        // Showing the tool box last leaves it in front. Hiding both afterwards keeps their places
        // in the list, so a test can compare the order before and after activation.
        ShowWindow(b->Referenzfenster);
        ShowWindow(b->Werkzeugfenster);
        HideWindow(b->Referenzfenster);
        HideWindow(b->Werkzeugfenster);
        return b;
    }
    void TearDown() override {
        for (Bildrec* b : made_)
            for (WindowRef* w : {&b->Referenzfenster, &b->Werkzeugfenster}) {
                // The palettes go before the base class tears down the images that point to them.
                // The validity check covers a palette that is already gone, and clearing the
                // pointer keeps a disposed window from being used again.
                if (*w && IsValidWindowPtr(*w)) DisposeWindow(*w);
                *w = nullptr;
            }
        WindowEventsTest::TearDown();
    }
};

TEST_F(WindowActivationTest, ImageActivationShowsAndOrdersItsPalettes) {
    Bildrec* b = ImageWithPalettes();
    ControlRef bar = ScrollBar(b);
    // The scroll bar is hidden without drawing, so finding it visible later proves that activation
    // reached the image's controls.
    SetControlVisibility(bar, false, false);
    // The tool box must be in front at the start, or the reversed order after activation would
    // prove nothing.
    ASSERT_LT(Place(b->Werkzeugfenster), Place(b->Referenzfenster));
    Fensteraktivieren(b->Bildfenster);
    EXPECT_TRUE(IsWindowVisible(b->Referenzfenster));
    EXPECT_TRUE(IsWindowVisible(b->Werkzeugfenster));
    EXPECT_TRUE(IsWindowHilited(b->Werkzeugfenster));
    EXPECT_LT(Place(b->Referenzfenster), Place(b->Werkzeugfenster)) << "the navigator comes to the front after the tool box";
    EXPECT_TRUE(IsControlVisible(bar)) << "controls drawn active";
}

TEST_F(WindowActivationTest, WhileADialogIsOpenPalettesShowButStayBehind) {
    Bildrec* b = ImageWithPalettes();
    ControlRef bar = ScrollBar(b);
    SetControlVisibility(bar, false, false);
    // A count above 0 means that a modal dialog is open.
    G_dialoganz = 1;
    // With this setting on, activation reports the dialog state on stderr. The capture has to
    // begin before the call to catch that line.
    G_origingParameterPtr->Miscverboseconsole = 1;
    testing::internal::CaptureStderr();
    Fensteraktivieren(b->Bildfenster);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[PV] Dialog in front: True\n"), std::string::npos);
    EXPECT_TRUE(IsWindowVisible(b->Referenzfenster));
    EXPECT_TRUE(IsWindowVisible(b->Werkzeugfenster));
    EXPECT_LT(Place(b->Werkzeugfenster), Place(b->Referenzfenster)) << "the order is left as it was";
    EXPECT_TRUE(IsControlVisible(bar)) << "the image itself is activated";
}

TEST_F(WindowActivationTest, DeactivatingAPaletteDeactivatesTheWholeImage) {
    Bildrec* b = ImageWithPalettes();
    ControlRef bar = ScrollBar(b);
    // Activated first, so that there are visible palettes and a lit title for the deactivation to
    // take back.
    Fensteraktivieren(b->Bildfenster);
    // The navigator is passed, not the image window: the image has to be found from its palette,
    // and the tool box and the scroll bar follow.
    Fensterdeaktivieren(b->Referenzfenster);
    EXPECT_FALSE(IsWindowVisible(b->Referenzfenster));
    EXPECT_FALSE(IsWindowVisible(b->Werkzeugfenster));
    EXPECT_FALSE(IsWindowHilited(b->Bildfenster));
    EXPECT_FALSE(IsControlVisible(bar)) << "controls drawn inactive";
}

TEST_F(WindowActivationTest, DeactivationRedrawsOnlyASelection) {
    for (const SInt32 selection : {0, 1}) {
        Bildrec* b = Image();
        b->Markierungvorhanden = selection;
        Rect all{};
        GetWindowPortBounds(b->Bildfenster, &all);
        // The whole content is marked as drawn first, which empties the update region. Whatever is
        // in it afterwards was added by the deactivation.
        ValidWindowRect(b->Bildfenster, &all);
        Fensterdeaktivieren(b->Bildfenster);
        RgnHandle rgn = NewRgn();
        GetWindowRegion(b->Bildfenster, kWindowUpdateRgn, rgn);
        Rect bounds{};
        GetRegionBounds(rgn, &bounds);
        DisposeRgn(rgn);
        if (!selection) {
            // Without a selection nothing may be marked for redrawing.
            EXPECT_TRUE(EmptyRect(&bounds));
        } else {
            // The content without the scroll-bar band, in global coordinates.
            const Rect c = pvtest::Content(b->Bildfenster);
            EXPECT_EQ(bounds.left, c.left);
            EXPECT_EQ(bounds.top, c.top);
            EXPECT_EQ(bounds.right, c.right - 15);
            EXPECT_EQ(bounds.bottom, c.bottom - 15);
        }
    }
}

TEST_F(WindowActivationTest, OtherKindsWaitForTheDialog) {
    Layoutrec* layout = nullptr;
    ASSERT_TRUE(Neueslayoutfenster(FSSpec{}, layout, true));
    WindowRef lw = layout->Layoutfenster;
    // A second window in front makes it visible whether activation raises the layout window.
    WindowRef front = pvtest::WindowKinds::Window();
    SelectWindow(front);
    G_dialoganz = 1;
    // Deactivation goes through while the dialog is open; activation, tried next, has to wait
    // until the count is back at 0.
    Fensterdeaktivieren(lw);
    EXPECT_FALSE(IsControlVisible(layout->Vertikalschieber));
    Fensteraktivieren(lw);
    EXPECT_FALSE(IsControlVisible(layout->Vertikalschieber)) << "the dialog is in front";
    EXPECT_EQ(FrontWindow(), front);
    G_dialoganz = 0;
    Fensteraktivieren(lw);
    EXPECT_TRUE(IsControlVisible(layout->Vertikalschieber));
    EXPECT_EQ(FrontWindow(), lw);
    Fensterdeaktivieren(lw);
    EXPECT_FALSE(IsControlVisible(layout->Vertikalschieber));
    EXPECT_FALSE(IsWindowHilited(lw));
    DisposeWindow(front);
    Layoutloeschen(lw);
}

TEST_F(WindowActivationTest, KeywordPaletteLeavesWithOtherWindowsAndReturnsWithBrowsers) {
    WindowRef sw = pvtest::WindowKinds::Window();
    kinds_.Storyboard(sw);
    WindowRef bw = pvtest::WindowKinds::Window();
    Browserrec* br = kinds_.Browser(bw);
    const Rect bar{0, 285, 200, 300};
    br->Thumbscrollbar = NewControl(bw, &bar, nullptr, true, 0, 0, 10, kControlScrollBarProc, 0);
    G_keywordwindowrec.Keywordfenster = Palette();
    // Starts at 0 so that the 1 written when the palette is closed can be seen.
    G_origingParameterPtr->Browserkeywordwindowopen = 0;

    WindowRef palette = G_keywordwindowrec.Keywordfenster;
    Fensteraktivieren(bw);  // a browser keeps it
    EXPECT_EQ(G_keywordwindowrec.Keywordfenster, palette);
    // Activating a window of another kind closes the palette but stores 1, the note that it is to
    // come back with the next browser.
    Fensteraktivieren(sw);
    EXPECT_EQ(G_keywordwindowrec.Keywordfenster, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowopen, 1);
    // With the palette already gone this must leave the stored 1 alone, or the browser activated
    // next would not bring it back.
    Fensteraktivieren(nullptr);  // nothing left to close
    EXPECT_EQ(G_keywordwindowrec.Keywordfenster, nullptr);
    Fensteraktivieren(bw);       // the browser asks for it again
    ASSERT_NE(G_keywordwindowrec.Keywordfenster, nullptr);
    EXPECT_TRUE(IsWindowVisible(G_keywordwindowrec.Keywordfenster));
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowopen, 1);
    EXPECT_TRUE(IsControlActive(br->Thumbscrollbar)) << "the browser's controls are active";
    // Closing it through the toggle stores 0, unlike closing by a change of window, so it is no
    // longer wanted with a browser.
    Keywordwindowshowhide();  // closed again
    EXPECT_EQ(G_keywordwindowrec.Keywordfenster, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowopen, 0);
    DisposeWindow(sw);
    DisposeWindow(bw);
}

TEST_F(WindowActivationTest, BrowserShowsAndHidesItsToolWindows) {
    WindowRef bw = pvtest::WindowKinds::Window();
    Browserrec* br = kinds_.Browser(bw);
    const Rect bar{0, 285, 200, 300};
    br->Thumbscrollbar = NewControl(bw, &bar, nullptr, true, 0, 0, 10, kControlScrollBarProc, 0);
    br->Previewfenster = Palette({100, 700, 300, 900});
    br->Toolfenster = Palette({320, 700, 500, 900});
    Fensteraktivieren(bw);
    EXPECT_TRUE(IsWindowVisible(br->Previewfenster));
    EXPECT_TRUE(IsWindowVisible(br->Toolfenster));
    EXPECT_TRUE(IsControlActive(br->Thumbscrollbar));
    // Any pointer that is not null counts as an open field here; the record's own address serves,
    // with no text object behind it.
    br->Edittxnobjekt = reinterpret_cast<TXNObject>(br);
    Fensterdeaktivieren(bw);
    EXPECT_FALSE(IsWindowVisible(br->Previewfenster));
    EXPECT_FALSE(IsWindowVisible(br->Toolfenster));
    EXPECT_EQ(br->Edittxnobjekt, nullptr) << "the in-place field was closed";
    EXPECT_FALSE(IsControlActive(br->Thumbscrollbar)) << "and inactive with their window";
    br->Edittxnobjekt = nullptr;
    DisposeWindow(br->Previewfenster);
    DisposeWindow(br->Toolfenster);
    // The record must not keep pointers to the two windows just disposed of when the browser
    // window itself goes.
    br->Previewfenster = br->Toolfenster = nullptr;
    DisposeWindow(bw);
}

TEST_F(WindowActivationTest, PrintingShowsAndHidesPalettesAndCollapsedWindowsOpen) {
    Bildrec* b = ImageWithPalettes();
    // Called with the tool box, this shows the navigator as well, so here too the image is found
    // from a palette. The counterpart below is given the image window.
    Bildfensteraktivieren(b->Werkzeugfenster);
    EXPECT_TRUE(IsWindowVisible(b->Referenzfenster));
    EXPECT_TRUE(IsWindowVisible(b->Werkzeugfenster));
    Bildfensterdeaktivieren(b->Bildfenster);
    EXPECT_FALSE(IsWindowVisible(b->Referenzfenster));
    EXPECT_FALSE(IsWindowVisible(b->Werkzeugfenster));

    WindowRef other = pvtest::WindowKinds::Window();
    Bildfensteraktivieren(other);  // no image: nothing
    CollapseWindow(other, true);
    // Asserted because an uncollapsed window would let the check after Fenstersichtbarmachen pass
    // without any work done.
    ASSERT_TRUE(IsWindowCollapsed(other));
    Fenstersichtbarmachen(other);
    EXPECT_FALSE(IsWindowCollapsed(other));
    DisposeWindow(other);
}

}  // namespace
