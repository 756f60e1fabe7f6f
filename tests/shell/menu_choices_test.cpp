// Menu choices as a person makes them (the driver's mouse on the menu bar,
// the dispatch of the program): Show Grid draws the grid over the picture
// and Hide Grid takes it away; the items that hand a page, a document or a
// folder to the desktop say so when no program took it (the desktop's
// opener is missing or fails) instead of doing nothing visible.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvFinder.h"
#include "foundation/Alerts.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MenuDispatch.h"
#include "shell/MenuEnabling.h"
#include "shell/MoreMenuCommands.h"
#include "shell/MouseDown.h"
#include "support/menu_tests.h"
#include "support/temp_dir.h"
#include "windows/ImageDrawing.h"

namespace {

constexpr SInt16 kEditMenu = 161, kHelpMenu = 172, kShowGridItem = 28, kWebItem = 4;

class MenuChoices : public pvtest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Editshowpicturetools = 0;
        p.Displayfixedtoolwindows = 0;
        p.Showtoolboxwindow = 0;
        p.Displayshowscriptmenu = 1;  // the Scripts menu in the bar
        G_dialoganz = 0;
        G_scriptaktiv = false;
        pv::alerts::AnswerAlertsWith(0);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ASSERT_TRUE(Menueaufbauen(true));
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        pv::bridges::SetOpenerWatchTimeForTesting(0);
        pvtest::Bilderschliessen();
        while (WindowRef w = FrontWindow()) DisposeWindow(w);
        MenuTest::TearDown();
    }

    // Chooses the item with the mouse and runs the program's answer; the
    // text written on the standard error meanwhile.
    std::string Choose(SInt16 menu, SInt16 item) {
        Menueflagssetzen(0);
        ::testing::internal::CaptureStderr();
        if (pv::ui::driver::ChooseMenuItem(menu, item) == noErr) {
            EventRecord e;
            for (int i = 0; i < 100; ++i) {
                if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
                if (e.what != mouseDown) continue;
                WindowRef w = nullptr;
                Mausklickauswerten(e, FindWindow(e.where, &w), w);
                break;
            }
        }
        return ::testing::internal::GetCapturedStderr();
    }

    // The desktop's openers found on the PATH: a script of that name that
    // runs `body`, in a folder of its own that becomes the PATH.
    void Openers(const std::string& body) {
        for (const char* name : {"xdg-open", "gio"}) {
            const std::string file = (dir_ / name).string();
            std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
            chmod(file.c_str(), 0755);
        }
        setenv("PATH", (dir_.Path().string() + ":/bin:/usr/bin").c_str(), 1);
    }

    pvtest::FileSandbox sandbox_;
    pvtest::TempDir dir_;
    std::string savedPath_;
};

// Window pixels of the colour over the image's area.
int CountColour(Bildrec* b, const RGBColor& want) {
    Fensterinhaltzeichnen(b, false);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(b->Bildfenster);
    Rect r{};
    GetWindowPortBounds(b->Bildfenster, &r);
    int n = 0;
    for (SInt16 v = r.top; v < r.bottom; ++v)
        for (SInt16 h = r.left; h < r.right; ++h) {
            RGBColor c{};
            GetCPixel(h, v, &c);
            if ((c.red >> 8) == (want.red >> 8) && (c.green >> 8) == (want.green >> 8) && (c.blue >> 8) == (want.blue >> 8))
                ++n;
        }
    SetPort(saved);
    return n;
}

std::string ItemText(SInt16 menu, SInt16 item) {
    Menueflagssetzen(0);
    Str255 t;
    GetMenuItemText(GetMenuHandle(menu), MenuItemIndex(item), t);
    return t.str();
}

TEST_F(MenuChoices, ShowGridDrawsTheGridAndHideGridTakesItAway) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editgridactive = 0;
    p.Displayshowgrid = 0;
    p.Displayshowgrid2 = 0;  // as a new user's settings have it
    p.Editgridx = 20;
    p.Editgridy = 25;
    p.Displaygridmode = 0;
    p.Displayshowgridcolor = RGBColor{0x0A0A, 0xF0F0, 0x1414};
    const RGBColor grid = p.Displayshowgridcolor;
    Bildrec* b = pvtest::Kleinesbildoeffnen(200, 150, [](SInt32, SInt32, UInt8* px) {
        px[0] = 0xFF;
        px[1] = 200;
        px[2] = 20;
        px[3] = 30;
    });
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(CountColour(b, grid), 0);
    EXPECT_EQ(ItemText(kEditMenu, kShowGridItem), "Show Grid");

    Choose(kEditMenu, kShowGridItem);
    EXPECT_EQ(ItemText(kEditMenu, kShowGridItem), "Hide Grid");
    // Lines every 20 pixels across (9 of them inside 200) and every 25 down
    // (5 inside 150), each a pixel wide over the picture.
    const int shown = CountColour(b, grid);
    EXPECT_GE(shown, 9 * 150 + 5 * 200 - 9 * 5 - 50) << "the grid is drawn";
    EXPECT_LE(shown, 9 * 150 + 5 * 200);

    Choose(kEditMenu, kShowGridItem);
    EXPECT_EQ(ItemText(kEditMenu, kShowGridItem), "Show Grid");
    EXPECT_EQ(CountColour(b, grid), 0) << "the grid is gone";
}

TEST_F(MenuChoices, TheDesktopOpenerSaysWhenNoProgramTookTheItem) {
    const std::string page = "https://www.pixvane.org/";
    // An opener that finds no application ends at once with a failure.
    Openers("exit 3");
    EXPECT_EQ(pv::bridges::OpenWithDesktop(page), kPrvProcessNotFoundErr);
    // None at all.
    Openers("exit 0");
    EXPECT_EQ(pv::bridges::OpenWithDesktop(page), noErr);
    setenv("PATH", (dir_.Path().string() + "/none").c_str(), 1);
    EXPECT_EQ(pv::bridges::OpenWithDesktop(page), kPrvProcessNotFoundErr);
    // One that keeps running has started a program: no failure, no wait
    // beyond the watch.
    Openers("sleep 3");
    pv::bridges::SetOpenerWatchTimeForTesting(100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pv::bridges::OpenWithDesktop(page), noErr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    pv::bridges::SetOpenerWatchTimeForTesting(0);

    // The Help menu's web page: an alert says the page was not opened.
    pvtest::Kleinesbildoeffnen(8, 6, [](SInt32, SInt32, UInt8* px) { px[0] = px[1] = px[2] = px[3] = 0xFF; });
    Openers("exit 4");
    std::string err = Choose(kHelpMenu, kWebItem);
    EXPECT_NE(err.find("[PV] Alert"), std::string::npos) << err;
    EXPECT_NE(err.find("-600"), std::string::npos) << err;
    Openers("exit 0");
    err = Choose(kHelpMenu, kWebItem);
    EXPECT_EQ(err.find("[PV] Alert"), std::string::npos) << err;

    // The Scripts menu's folder, handed to a failing opener.
    Openers("exit 4");
    err = Choose(kScriptsMenuID, 1);
    EXPECT_NE(err.find("[PV] Alert"), std::string::npos) << err;
}

// Additional Documentation exists in French only: the menu hides the item in
// other languages, and a choice that still reaches it (the system Help menu's
// copy of the items) says that there is none instead of doing nothing.
TEST_F(MenuChoices, AdditionalDocumentationSaysWhenThereIsNoneInTheLanguage) {
    constexpr SInt16 kAdditionalDocumentationItem = 3, kSystemHelpMenu = -16490, kSystemHelpOffset = 4;
    const SInt16 savedLanguage = G_Language;
    struct Case {
        SInt16 language;
        bool hidden;
        const char* said;  // a part of the alert's text
    };
    const Case cases[] = {
        {0, true, "French only"},  // English
        {3, true, "French only"},  // another language without the documents
        {4, false, "[PV] Alert"},  // French, the document not installed: the lookup's error
    };
    for (const Case& c : cases) {
        G_Language = c.language;
        ClearMenuBar();
        ASSERT_TRUE(Menueaufbauen(true));
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(GetMenuHandle(kHelpMenu), kAdditionalDocumentationItem, &attributes);
        EXPECT_EQ((attributes & kMenuItemAttrHidden) != 0, c.hidden) << c.language;
        for (const SInt16 menu : {kHelpMenu, kSystemHelpMenu}) {
            const SInt16 item = SInt16(menu == kHelpMenu ? kAdditionalDocumentationItem
                                                          : kAdditionalDocumentationItem + kSystemHelpOffset);
            ::testing::internal::CaptureStderr();
            Menuebehandlung(menu, item, 0, false);
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("[PV] Alert"), std::string::npos) << c.language << " " << menu << ": " << err;
            EXPECT_NE(err.find(c.said), std::string::npos) << c.language << " " << menu << ": " << err;
        }
    }
    G_Language = savedLanguage;
}

}  // namespace
