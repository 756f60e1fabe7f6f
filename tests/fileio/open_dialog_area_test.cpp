// The open dialog's own area below the file list, and the slide show's file
// or folder chooser: their items show the stored settings when the dialog
// opens, and a click or a popup choice changes the setting it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "fileio/FormatDecision.h"
#include "fileio/OpenDialog.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/SlideshowSettings.h"
#include "foundation/UpperServices.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "shell/MenuBar.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;

class OpenDialogArea : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetNavigation();
        gespeichert_ = *G_origingParameterPtr;
        einstellungen_ = *G_slideshowsettingsptr;
        ordner_ = box_.Path("work/pics");
        FileSandbox::Write(ordner_ + "/a.png", "x");
        // The format popups, built afresh as the program builds them at its
        // start (an earlier test may have left the menu list without them).
        formate_ = G_formathdl;
        formateNormal_ = G_formatnormalhdl;
        G_formathdl = G_formatnormalhdl = nullptr;
        pv::ui::detail::ResetMenus();
        Formatpopupsbereitstellen();
    }
    void TearDown() override {
        pv::ui::detail::ResetMenus();
        G_formathdl = formate_;
        G_formatnormalhdl = formateNormal_;
        *G_origingParameterPtr = gespeichert_;
        *G_slideshowsettingsptr = einstellungen_;
        pv::ui::detail::ResetNavigation();
        pv::ui::driver::Reset();
    }
    // Runs the dialog of the kind (1 open, 2 slide show) with the steps
    // queued before; it answers with the folder. The custom items' values.
    std::vector<SInt16> Run(SInt16 art, SInt32* wert = nullptr) {
        pv::ui::driver::AnswerNextFileDialog(art == 2 ? ordner_.c_str() : (ordner_ + "/a.png").c_str());
        Dateiauswahlrec datei;
        SInt32 w = 0;
        Str63 name;
        testing::internal::CaptureStderr();
        Dateizumladenauswaehlen(datei, art, w, name);
        const std::string fehler = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fehler.find("skipped"), std::string::npos) << fehler;
        if (wert) *wert = w;
        return pv::ui::driver::LastFileDialogCustomValues();
    }
    FileSandbox box_;
    std::string ordner_;
    Parameterrec gespeichert_{};
    Slideshowsettingsrec einstellungen_{};
    MenuRef formate_ = nullptr, formateNormal_ = nullptr;
};

// Items of the open dialog's area: 1 the format popup, 2 "Create Icons",
// 3 "Enlarge small previews", 4 "Show invisible files".
TEST_F(OpenDialogArea, TheOpenDialogsBoxesShowAndSetTheirSettings) {
    Parameterrec& p = *G_origingParameterPtr;
    struct Fall {
        UInt8 vergroessern, erlaubt, unsichtbare;
        std::vector<SInt16> klicks;
        std::vector<SInt16> werte;  // items 3 and 4 as the dialog answered
        UInt8 vergroessernDanach, unsichtbareDanach;
    };
    const Fall faelle[] = {
        {1, 1, 0, {}, {1, 0}, 1, 0},
        {0, 1, 1, {}, {0, 1}, 0, 1},
        {0, 1, 0, {3}, {1, 0}, 1, 0},
        {1, 1, 0, {4}, {1, 1}, 1, 1},
        {1, 1, 1, {3, 4}, {0, 0}, 0, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << int(f.vergroessern) << int(f.erlaubt) << int(f.unsichtbare) << " clicks "
                                        << f.klicks.size());
        p.Browserenlargepreview = f.vergroessern;
        p.Openallowdisplayofinvisible = f.erlaubt;
        p.Openshowinvisiblefiles = f.unsichtbare;
        for (SInt16 k : f.klicks) pv::ui::driver::ClickCustomItemInNextFileDialog(k);
        std::vector<SInt16> werte = Run(1);
        ASSERT_GE(werte.size(), 4u);
        EXPECT_EQ((std::vector<SInt16>{werte[2], werte[3]}), f.werte);
        EXPECT_EQ(p.Browserenlargepreview, f.vergroessernDanach);
        EXPECT_EQ(p.Openshowinvisiblefiles, f.unsichtbareDanach);
    }
}

// The format popup (item 1) shows the stored choice; choosing an entry
// stores it, in both dialogs.
TEST_F(OpenDialogArea, TheFormatPopupShowsAndSetsTheChoice) {
    Parameterrec& p = *G_origingParameterPtr;
    for (SInt16 art : {1, 2}) {
        SCOPED_TRACE(art);
        p.Openformatselection = 3;
        std::vector<SInt16> werte = Run(art);
        ASSERT_GE(werte.size(), 1u);
        EXPECT_EQ(werte[0], 3);
        pv::ui::driver::ChooseCustomPopupInNextFileDialog(1, 1);
        werte = Run(art);
        ASSERT_GE(werte.size(), 1u);
        EXPECT_EQ(werte[0], 1);
        EXPECT_EQ(p.Openformatselection, 1);
    }
}

// The slide show's chooser: items 2..4 the order ("from the first file",
// "from the chosen file", random), 6 the count field, 7 "Include
// subfolders". They show the slide show's settings; a click on an order
// button takes that order.
TEST_F(OpenDialogArea, TheSlideShowChooserShowsItsOrder) {
    Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    for (SInt32 reihenfolge : {0, 1, 2}) {
        SCOPED_TRACE(reihenfolge);
        s.Reihenfolge = reihenfolge;
        s.Unterordner = reihenfolge == 1 ? 1 : 0;
        const std::vector<SInt16> werte = Run(2);
        ASSERT_GE(werte.size(), 7u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(werte[size_t(1 + i)], i == reihenfolge ? 1 : 0) << "order button " << i;
        EXPECT_EQ(werte[6], s.Unterordner);
        EXPECT_EQ(s.Reihenfolge, reihenfolge) << "nothing clicked, nothing changed";
    }
    for (SInt16 knopf : {4, 2, 3}) {
        SCOPED_TRACE(knopf);
        pv::ui::driver::ClickCustomItemInNextFileDialog(knopf);
        const std::vector<SInt16> werte = Run(2);
        EXPECT_EQ(s.Reihenfolge, knopf - 2);
        ASSERT_GE(werte.size(), 4u);
        EXPECT_EQ(werte[size_t(knopf - 1)], 1);
    }
    // The subfolder box flips the setting each click.
    s.Unterordner = 0;
    pv::ui::driver::ClickCustomItemInNextFileDialog(7);
    Run(2);
    EXPECT_EQ(s.Unterordner, 1);
    pv::ui::driver::ClickCustomItemInNextFileDialog(7);
    Run(2);
    EXPECT_EQ(s.Unterordner, 0);
}

// The window procedure's view of the open dialog: at the first update of a
// window behind it, a person clicks the first file of the list, then
// "Create Icons", then cancels.
struct Knopfdruck {
    bool gedrueckt = false;
    bool knopfGefunden = false;
};
Knopfdruck& Druck() {
    static Knopfdruck k;
    return k;
}
void Hinterfenster(WindowRef) {
    Knopfdruck& k = Druck();
    if (k.gedrueckt) return;
    k.gedrueckt = true;
    WindowRef dialog = FrontWindow();
    if (!dialog) return;
    SetPortWindowPort(dialog);
    Point zeile{49, 200};  // the list's first row
    LocalToGlobal(&zeile);
    pv::ui::driver::Click(zeile);
    ControlRef root = nullptr;
    UInt16 n = 0;
    if (GetRootControl(dialog, &root) == noErr && CountSubControls(root, &n) == noErr)
        for (UInt16 i = 1; i <= n; ++i) {
            ControlRef c = nullptr;
            Str255 titel;
            if (GetIndexedSubControl(root, i, &c) != noErr) continue;
            GetControlTitle(c, titel);
            if (titel.str() != "Create Icons") continue;
            Rect r;
            GetControlBounds(c, &r);
            Point mitte{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)};
            LocalToGlobal(&mitte);
            pv::ui::driver::Click(mitte);
            k.knopfGefunden = true;
        }
    pv::ui::driver::TypeKey(27);
}

// "Create Icons" gives the selected files their icons: the desktop's
// thumbnail cache has the file's three sizes.
TEST_F(OpenDialogArea, CreateIconsMakesTheSelectedFilesIcons) {
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "xc:red", "PNG32:" + ordner_ + "/a.png"}));
    Rect inhalt{60, 20, 300, 300};
    WindowRef hinten = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &inhalt, &hinten), noErr);
    ShowWindow(hinten);
    auto& shell = pv::services::Shell();
    const auto alt = shell.UpdateEventAusfuehren;
    shell.UpdateEventAusfuehren = Hinterfenster;
    Druck() = {};
    G_origingParameterPtr->Openformatselection = 1;
    Run(1);  // the dialog opens in the folder chosen last
    pv::ui::driver::KeyUp('x');  // some input, so the dialog runs in its window
    Dateiauswahlrec datei;
    SInt32 wert = 0;
    Str63 name;
    testing::internal::CaptureStderr();
    Dateizumladenauswaehlen(datei, 1, wert, name);
    testing::internal::GetCapturedStderr();
    shell.UpdateEventAusfuehren = alt;
    DisposeWindow(hinten);
    ASSERT_TRUE(Druck().gedrueckt) << "a window behind the dialog was updated";
    ASSERT_TRUE(Druck().knopfGefunden);
    std::size_t dateien = 0;
    std::error_code ec;
    if (std::filesystem::exists(box_.Path("cache/thumbnails")))
        for (const auto& e : std::filesystem::recursive_directory_iterator(box_.Path("cache/thumbnails"), ec))
            dateien += e.is_regular_file();
    EXPECT_EQ(dateien, 3u);
}

}  // namespace
