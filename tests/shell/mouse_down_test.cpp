// The mouse-down dispatch: menu-bar clicks with the mapping of released
// parent items and the saving of the settings, clicks into windows that are
// not in front, close boxes by window kind, proxy drags, and the follow-up
// of a finished scanner acquisition.
#include <gtest/gtest.h>

#include <algorithm>

#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/BrowserSettings.h"

#include "foundation/Geometry.h"
#include "foundation/WindowLookup.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "../foundation/file_sandbox.h"
#include "../foundation/window_kinds_support.h"
#include "../support/image_windows.h"
#include "../support/menu_tests.h"
#include "support/settings_state.h"
#include "tools/ToolBox.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowProxy.h"
#include "foundation/DialogLifecycle.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/SlideshowToolWindow.h"
#include "shell/MenuDispatch.h"
#include "shell/MouseDown.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

Point Center(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }

Rect Bounds(WindowRef w, WindowRegionCode code) {
    Rect r{};
    EXPECT_EQ(GetWindowBounds(w, code, &r), noErr);
    return r;
}

class MouseDown : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        pv::ui::detail::ResetWindowProxies();
        saved_ = *G_origingParameterPtr;
        G_dialoganz = 0;
        Alt_taste = Apfel_taste = Ctrl_taste = Shift_taste = false;
        pv::shell::detail::SetMenuDispatchObserver(
            [this](SInt16 menu, SInt16 item, const Menuekontext&) { chosen_.push_back({menu, item}); });
    }
    void TearDown() override {
        pv::shell::detail::SetMenuDispatchObserver(nullptr);
        *G_origingParameterPtr = saved_;
        Alt_taste = Apfel_taste = Ctrl_taste = Shift_taste = false;
        G_twainprint = false;
        ClearMenuBar();
        pv::ui::detail::ResetMenus();
        pv::ui::detail::ResetWindowProxies();
        pv::ui::driver::Reset();
    }

    // Takes the next mouse-down from the queue and dispatches it as the main
    // loop does.
    static void DispatchNextMouseDown() {
        EventRecord e;
        for (int i = 0; i < 100; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr) || e.what != mouseDown) continue;
            WindowRef w = nullptr;
            const SInt16 part = FindWindow(e.where, &w);
            Mausklickauswerten(e, part, w);
            return;
        }
        ADD_FAILURE() << "no mouse-down arrived";
    }
    // A click at the point (global), dispatched.
    static void ClickAt(Point where, EventModifiers modifiers = 0) {
        pv::ui::driver::Click(where, modifiers);
        DispatchNextMouseDown();
    }

    pvtest::WindowKinds kinds_;
    std::vector<std::pair<SInt16, SInt16>> chosen_;
    Parameterrec saved_{};
};

// ---- Menu bar

MenuRef AddMenu(MenuID id, const char* title, int items, MenuID beforeID) {
    MenuRef m = NewMenu(id, Str255(title));
    for (int i = 1; i <= items; ++i) AppendMenuItemText(m, Str255("Item " + std::to_string(i)));
    InsertMenu(m, beforeID);
    return m;
}

TEST_F(MouseDown, ReleasedParentItemsActAsTheirSubmenusFirstItemAndSettingsAreSaved) {
    pvtest::FileSandbox sandbox;
    MenuRef file = AddMenu(160, "File", 3, 0);
    MenuRef edit = AddMenu(161, "Edit", 8, 0);
    MenuRef image = AddMenu(162, "Image", 3, 0);
    MenuRef extra = AddMenu(900, "Extra", 2, 0);
    DisableMenuItem(extra, 1);
    for (auto [parent, item, sub] : {std::tuple{file, 1, 149}, std::tuple{edit, 5, 167}, std::tuple{edit, 6, 168},
                                     std::tuple{edit, 7, 171}, std::tuple{image, 2, 166}}) {
        AddMenu(MenuID(sub), "Sub", 2, hierMenu);
        SetMenuItemHierarchicalID(parent, MenuItemIndex(item), MenuID(sub));
    }
    WindowRef imageWindow = pvtest::WindowKinds::Window();
    kinds_.Image(imageWindow);
    WindowRef other = pvtest::WindowKinds::Window();

    struct Case {
        SInt16 menu, item;
        bool imageInFront;
        std::vector<std::pair<SInt16, SInt16>> dispatched;
    };
    const Case cases[] = {
        {161, 5, false, {{167, 1}}},
        {161, 6, false, {{168, 1}}},
        {161, 7, false, {{171, 1}}},
        {160, 1, false, {{149, 1}}},
        {162, 2, true, {{162, 2}}},
        {162, 2, false, {}},  // without an image: nothing
        {900, 1, false, {}},  // a disabled item: nothing
    };
    const std::string prefsFolder = sandbox.Path("config/pixvane");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << "/" << c.item << (c.imageInFront ? " image" : ""));
        SelectWindow(c.imageInFront ? imageWindow : other);
        // A changed setting makes the store write its file again.
        std::filesystem::remove_all(prefsFolder);
        G_origingParameterPtr->Twainscancounter += 1;
        chosen_.clear();
        ASSERT_EQ(pv::ui::driver::ChooseMenuItem(c.menu, c.item), noErr);
        DispatchNextMouseDown();
        EXPECT_EQ(chosen_, c.dispatched);
        EXPECT_FALSE(pvtest::FileSandbox::List(prefsFolder).empty()) << "settings not saved";
    }
    // File > New's first item made a new image: its document goes again.
    std::vector<Bildrec*> neue;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Bildfenster != imageWindow) neue.push_back(b);
    for (Bildrec* b : neue) {
        b->Bildveraendert = false;
        bool abgelehnt = false;
        Fenster_loeschen(b, abgelehnt);
    }
}

// ---- Content clicks

TEST_F(MouseDown, FirstClickOnABackgroundWindowOnlyActivatesIt) {
    struct Case {
        const char* kind;
    };
    const Case cases[] = {
        // (The batch window's first click is tested on a real batch window
        // in tests/batch/batch_window_test.cpp.)
        // A storyboard: its click selects the cell under the pointer.
        {"storyboard"},
        // A browser whose tool bar is one symbol filling the window, the
        // find-files command: its click runs that command, whose dialog
        // (answered at once with OK) stores its one row as the last search.
        {"browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        pvtest::WindowKinds::Clear();
        pv::ui::driver::Reset();
        WindowRef target = pvtest::WindowKinds::Window(kDocumentWindowClass, {100, 100, 300, 400});
        const std::string kind = c.kind;
        if (kind == "layout") kinds_.Layout(target);
        Storyboardrec* storyboard = kind == "storyboard" ? kinds_.Storyboard(target) : nullptr;
        if (kind == "batch") kinds_.Batch(target);
        const Parameterrec saved = *G_origingParameterPtr;
        if (kind == "browser") {
            Browserrec* browser = kinds_.Browser(target);
            browser->Toolbarhoehe = 400;
            browser->Eintraganzahl = 1;
            browser->Toolsymbolrects[0] = Rect{0, 0, 300, 400};
            G_origingParameterPtr->Browsericoncount = 1;
            G_origingParameterPtr->Browsericonlist[0] = 11;
            G_searchrec = Searchrec{};
        }
        WindowRef front = pvtest::WindowKinds::Window(kDocumentWindowClass, {120, 500, 300, 800});
        SelectWindow(front);

        const auto ran = [&] {
            if (storyboard)
                return std::any_of(storyboard->Zellen.begin(), storyboard->Zellen.end(),
                                   [](const Storyboardzellerec& z) { return z.Ausgewaehlt != 0; });
            return G_searchrec.anzahl == 1;
        };
        ClickAt(Center(Bounds(target, kWindowContentRgn)));
        EXPECT_FALSE(ran());
        EXPECT_EQ(FrontNonFloatingWindow(), target);

        ClickAt(Center(Bounds(target, kWindowContentRgn)));
        EXPECT_TRUE(ran());
        *G_origingParameterPtr = saved;
    }
}

// The same for an image window: the first click on it only brings it
// forward, the pencil paints with the second.
TEST_F(MouseDown, FirstClickOnABackgroundImageOnlyActivatesIt) {
    Bildrec* bild = pvtest::Kleinesbildoeffnen(320, 240, [](SInt32, SInt32, UInt8* p) { p[0] = 0, p[1] = p[2] = p[3] = 255; });
    ASSERT_NE(bild, nullptr);
    ASSERT_NE(bild->Bildfenster, nullptr);
    bild->Werkzeugcode = pv::tools::kWerkzeugbleistift;
    WindowRef front = pvtest::WindowKinds::Window(kDocumentWindowClass, {120, 500, 300, 800});
    SelectWindow(front);
    const std::vector<UInt8> vorher = pvtest::Rgbbytes(bild);

    ClickAt(Center(Bounds(bild->Bildfenster, kWindowContentRgn)));
    EXPECT_EQ(FrontNonFloatingWindow(), bild->Bildfenster);
    EXPECT_EQ(pvtest::Rgbbytes(bild), vorher) << "the activating click painted";

    ClickAt(Center(Bounds(bild->Bildfenster, kWindowContentRgn)));
    EXPECT_NE(pvtest::Rgbbytes(bild), vorher) << "the second click did not paint";
    DisposeWindow(front);
    bild->Bildveraendert = false;
    bool abgelehnt = false;
    Fenster_loeschen(bild, abgelehnt);
}

TEST_F(MouseDown, BrowserGroupAndSlideShowClicks) {
    WindowRef browserWindow = pvtest::WindowKinds::Window(kDocumentWindowClass, {100, 50, 300, 300});
    WindowRef iptc = pvtest::WindowKinds::Window(kDocumentWindowClass, {100, 350, 300, 600});
    Browserrec* browser = kinds_.Browser(browserWindow);
    browser->Iptcfenster = iptc;
    SelectWindow(browserWindow);

    // The IPTC window of the browser in front takes no click of its own.
    ClickAt(Center(Bounds(iptc, kWindowContentRgn)));
    EXPECT_EQ(FrontNonFloatingWindow(), browserWindow);

    // With another window in front the same click activates it.
    WindowRef other = pvtest::WindowKinds::Window(kDocumentWindowClass, {400, 700, 500, 900});
    SelectWindow(other);
    ClickAt(Center(Bounds(iptc, kWindowContentRgn)));
    EXPECT_EQ(FrontNonFloatingWindow(), iptc);

    // A click on the slide show's tool window brings the show window forward.
    WindowRef show = pvtest::WindowKinds::Window(kDocumentWindowClass, {500, 50, 700, 300});
    WindowRef tool = pvtest::WindowKinds::Window(kDocumentWindowClass, {500, 400, 700, 600});
    G_slideshowrec.Showfenster = show;
    G_slideshowrec.Toolfenster = tool;
    // The pause button of the tool window's row (the fourth, at its bottom).
    const Slideshowsettingsrec einstellungen = *G_slideshowsettingsptr;
    Slideshowsettingswertsetzen(*G_slideshowsettingsptr, 56, 1);  // tool window on
    const Rect werkzeug = Bounds(tool, kWindowContentRgn);
    const Point pause{SInt16(werkzeug.bottom - 8), SInt16(werkzeug.left + 3 * 19 + 8)};
    SelectWindow(other);
    ClickAt(pause);
    EXPECT_EQ(FrontNonFloatingWindow(), show);
    EXPECT_FALSE(G_slideshowrec.Pausiert);
    ClickAt(pause);
    EXPECT_TRUE(G_slideshowrec.Pausiert);
    G_slideshowrec.Pausiert = false;
    *G_slideshowsettingsptr = einstellungen;
}

// ---- Close boxes

TEST_F(MouseDown, OptionClickInAPalettesCloseBoxClosesEveryWindow) {
    // The image record is closed (and freed) by the dispatch itself, so it is
    // not one of the helper's records.
    WindowRef imageWindow = pvtest::WindowKinds::Window();
    Bildrec* b = nullptr;
    Initbildptr(b);
    ASSERT_NE(b, nullptr);
    b->Bildfenster = imageWindow;
    b->Inbildliste = true;
    G_anfbildptr->Naechstes = b;
    b->Werkzeugfenster = pvtest::WindowKinds::Palette();
    WindowRef layoutWindow = pvtest::WindowKinds::Window(kDocumentWindowClass, {300, 300, 500, 600});
    kinds_.Layout(layoutWindow);
    SelectWindow(imageWindow);

    // Without the option key only the palette closes, and its place is kept.
    const SInt32 ort = Fensterpositionholen(b->Werkzeugfenster);
    G_origingParameterPtr->Windowpositiontoolbox = 0;
    ClickAt(Center(Bounds(b->Werkzeugfenster, kWindowCloseBoxRgn)));
    EXPECT_EQ(G_origingParameterPtr->Windowpositiontoolbox, ort);
    EXPECT_EQ(b->Werkzeugfenster, nullptr);
    EXPECT_TRUE(IsValidWindowPtr(imageWindow));

    b->Werkzeugfenster = pvtest::WindowKinds::Palette();
    Alt_taste = true;
    ClickAt(Center(Bounds(b->Werkzeugfenster, kWindowCloseBoxRgn)), optionKey);
    EXPECT_FALSE(IsValidWindowPtr(layoutWindow));
    EXPECT_FALSE(IsValidWindowPtr(imageWindow));
    EXPECT_EQ(G_anfbildptr->Naechstes, nullptr);
}

TEST_F(MouseDown, ClosingTheOnlyBrowserAsksOnlyWhileImagesAreOpen) {
    struct Case {
        bool image;
        int browsers;
        bool asks;
    };
    const Case cases[] = {{true, 1, true}, {false, 1, false}, {true, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << " " << c.browsers);
        pvtest::WindowKinds::Clear();
        pv::ui::driver::Reset();
        if (c.image) kinds_.Image(pvtest::WindowKinds::Window(kDocumentWindowClass, {400, 600, 600, 900}));
        WindowRef browserWindow = pvtest::WindowKinds::Window();
        kinds_.Browser(browserWindow);
        if (c.browsers == 2) kinds_.Browser(pvtest::WindowKinds::Window(kDocumentWindowClass, {300, 900, 500, 1200}));
        SelectWindow(browserWindow);
        G_origingParameterPtr->Browsershowclose = 1;
        pv::ui::driver::AnswerNextModal(2);  // the close question's "Close"
        ClickAt(Center(Bounds(browserWindow, kWindowCloseBoxRgn)));
        EXPECT_EQ(pv::ui::ModalAnswersAtOnce(), c.asks) << "the queued answer is taken only when asked";
        Browserrec* left = nullptr;
        EXPECT_FALSE(Browsersuchen(left, browserWindow)) << "the browser left the list";
        EXPECT_FALSE(IsValidWindowPtr(browserWindow));
    }
}

// The slide show's tool window closed by its box stays closed for the next
// show: the setting that opens it with a show goes off.
TEST_F(MouseDown, ClosingTheSlideShowToolWindowTurnsItsSettingOff) {
    WindowRef show = pvtest::WindowKinds::Window(kDocumentWindowClass, {500, 50, 700, 300});
    Slideshowtoolfenstersetzen(true);
    G_slideshowrec.Showfenster = show;
    Slideshowtoolwindowoeffnen();
    WindowRef tool = G_slideshowrec.Toolfenster;
    ASSERT_NE(tool, nullptr);
    SelectWindow(show);
    ClickAt(Center(Bounds(tool, kWindowCloseBoxRgn)));
    EXPECT_EQ(G_slideshowrec.Toolfenster, nullptr);
    EXPECT_FALSE(Slideshowtoolfensteran());
    EXPECT_EQ(G_slideshowrec.Showfenster, show) << "the show goes on";
    G_slideshowrec.Showfenster = nullptr;
}

TEST_F(MouseDown, CloseBoxReleasedOutsideDoesNothing) {
    WindowRef w = pvtest::WindowKinds::Window();
    Bildrec* b = kinds_.Image(w);
    b->Detailfenster = pvtest::WindowKinds::Palette();
    const Rect box = Bounds(b->Detailfenster, kWindowCloseBoxRgn);
    pv::ui::driver::MouseDown(Center(box));
    pv::ui::driver::MouseUp(Point{short(box.bottom + 80), short(box.right + 80)});
    DispatchNextMouseDown();
    EXPECT_NE(b->Detailfenster, nullptr);
}

// ---- Proxy icon

TEST_F(MouseDown, ProxyDragThatTheSystemTurnsIntoAWindowDragMovesTheWindow) {
    WindowRef w = pvtest::WindowKinds::Window(kDocumentWindowClass, {200, 200, 300, 400});
    kinds_.Image(w);
    const Rect before = Bounds(w, kWindowContentRgn);
    const Point start = Center(Bounds(w, kWindowTitleBarRgn));
    EventRecord e{};
    e.what = mouseDown;
    e.where = start;

    // Without a proxy nothing happens.
    Mausklickauswerten(e, inProxyIcon, w);
    EXPECT_EQ(Bounds(w, kWindowContentRgn).top, before.top);

    FSSpec doc;
    doc.name = Str63("photo.png");
    ASSERT_EQ(SetWindowProxyFSSpec(w, &doc), noErr);
    pv::ui::driver::MoveMouse(Point{short(start.v + 40), short(start.h + 30)});
    pv::ui::driver::MouseUp(Point{short(start.v + 40), short(start.h + 30)});
    Mausklickauswerten(e, inProxyIcon, w);
    const Rect after = Bounds(w, kWindowContentRgn);
    EXPECT_EQ(after.top, before.top + 40);
    EXPECT_EQ(after.left, before.left + 30);
}

// ---- Scanner follow-up

TEST_F(MouseDown, ScannerFollowUpPrintsAndClosesOrOnlyActivates) {
    // No image in front: the print flag is cleared all the same.
    G_twainprint = true;
    Twainnachbearbeiten();
    EXPECT_FALSE(G_twainprint);
    EXPECT_TRUE(chosen_.empty());

    WindowRef w = pvtest::WindowKinds::Window();
    kinds_.Image(w);
    SelectWindow(w);
    G_origingParameterPtr->Twainaskfornextpage = 0;
    Twainnachbearbeiten();
    EXPECT_TRUE(chosen_.empty());
    EXPECT_TRUE(Processvorne()) << "the program came to the front";

    G_twainprint = true;
    Twainnachbearbeiten();
    EXPECT_EQ(chosen_, (std::vector<std::pair<SInt16, SInt16>>{{160, 35}, {160, 8}}));
    EXPECT_FALSE(G_twainprint);
    kinds_.ForgetClosedImages();  // the Close command freed the image
}

}  // namespace
