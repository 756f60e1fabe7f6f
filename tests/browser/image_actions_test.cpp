// Action files from the Actions support folder: the list and the menus that
// show it (the tool bar's action popup), the run of one file on an image
// (actions menu, mailing), and the branch rules shared with the batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "batch/BatchRun.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserOpening.h"
#include "browser/EmailFiles.h"
#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/ScriptsMenu.h"
#include "prefs/SupportFolders.h"
#include "records/Aktionen.h"
#include "records/Bildrec.h"
#include "support/image_records.h"

namespace {

using pvtest::FileSandbox;

constexpr SInt16 kMirror = 7, kCondition = 18, kElse = 27, kEndIf = 28, kStop = 29, kRotate = 6, kDeleteSource = 32;

Aktionrec* Mirror() {
    Aktionrec* a = Aktionneu(kMirror);
    a->Wahl[11] = 1;  // left to right
    return a;
}

// Saves the list of kinds (mirrors for kind 7) as action file `name` in the
// user's Actions folder.
void ActionFile(const std::string& name, const std::vector<SInt16>& kinds) {
    FSSpec ordner{};
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, ordner, kSupportActions, true));
    Aktionenloeschen();
    for (SInt16 k : kinds) Aktionanhaengen(k == kMirror ? Mirror() : Aktionneu(k));
    FSSpec spec{};
    spec.vRefNum = ordner.vRefNum;
    spec.parID = ordner.parID;
    spec.name.assign(name.c_str());
    Aktionensave(spec);
    Aktionenloeschen();
}

class ImageActions : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 0;
    }
    void TearDown() override {
        Aktionenloeschen();
        // No list of this sandbox's files stays behind.
        std::filesystem::remove_all(box_.Support() + "/Actions");
        Actionseinlesen();
        *G_origingParameterPtr = saved_;
    }
    FileSandbox box_;
    Parameterrec saved_{};
};

std::vector<std::string> Items(MenuRef menu) {
    std::vector<std::string> out;
    for (SInt32 i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 t;
        GetMenuItemText(menu, MenuItemIndex(i), t);
        out.push_back(t.str());
    }
    return out;
}

// Only action files directly in the folder are listed, in the popup between
// "no action" and the convert modes; a number past the list names no file.
TEST_F(ImageActions, ActionFilesFillTheListAndThePopup) {
    ActionFile("Flip", {kMirror});
    ActionFile("Halt", {kStop, kMirror});
    FSSpec ordner{};
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, ordner, kSupportActions, true));
    FileSandbox::Write(box_.Support() + "/Actions/notes.txt", "not an action file");
    FileSandbox::Mkdir(box_.Support() + "/Actions/sub");
    Actionseinlesen();
    ASSERT_EQ(Actionanzahl(), 2);
    std::vector<std::string> names;
    for (SInt32 i = 0; i < 2; ++i) {
        Str255 n;
        ASSERT_TRUE(Actionname(i, n));
        names.push_back(n.str());
        FSSpec spec{};
        Getactionspec(i, spec);
        EXPECT_EQ(Str255(spec.name).str(), n.str());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Flip", "Halt"}));
    FSSpec keine{};
    keine.name.assign("x");
    Getactionspec(2, keine);
    EXPECT_TRUE(Str255(keine.name).empty());

    MenuRef menu = NewMenu(31231, Str255());
    Buildactionmenu(menu, false);
    const std::vector<std::string> items = Items(menu);
    ASSERT_EQ(items.size(), 11u) << "none, two lists, separator, four modes, separator, edit, new";
    Str255 n0;
    Actionname(0, n0);
    EXPECT_EQ(items[1], n0.str());
    Buildactionmenu(menu, true);
    EXPECT_EQ(CountMenuItems(menu), 3) << "the mailing popup lists only the action files";
    DisposeMenu(menu);
}

// A run replaces the current list by the file's actions; a stop action ends
// the run before anything changes.
TEST_F(ImageActions, RunningAnActionFileOnAnImage) {
    ActionFile("Flip", {kMirror});
    ActionFile("Halt", {kStop, kMirror});
    Actionseinlesen();
    SInt32 flip = 0;
    Str255 n;
    for (SInt32 i = 0; Actionname(i, n); ++i)
        if (n.str() == "Flip") flip = i + 1;
    const SInt32 halt = 3 - flip;
    Bildrec* bild = pvtest::Testbild(3, 2, 32, [](SInt32 x, SInt32 y) { return UInt32(0xFF000000u | (x << 16) | (y << 8)); });
    ASSERT_NE(bild, nullptr);
    const UInt32 links = pvtest::Rohwert(bild->Bildgworld, 0, 0);
    Dobildaktionausfuehren(bild, halt, false);
    EXPECT_EQ(pvtest::Rohwert(bild->Bildgworld, 0, 0), links) << "the stop action ends the run";
    Dobildaktionausfuehren(bild, flip, true);
    EXPECT_EQ(pvtest::Rohwert(bild->Bildgworld, 2, 0), links) << "mirrored left to right";
    EXPECT_TRUE(bild->Bildveraendert);
    ASSERT_NE(G_anfaktionhdl, nullptr);
    EXPECT_EQ(G_anfaktionhdl->Art, kMirror) << "the file's list is the current one";
    Dobildaktionausfuehren(bild, 9, true);  // no such file: nothing runs
    EXPECT_EQ(pvtest::Rohwert(bild->Bildgworld, 2, 0), links);
    PrvDisposeGWorld(&bild->Bildgworld);
    Disposebildptr(bild);
}

// An action file that deletes its source ("convert, then delete the
// original"), chosen for mailing: the mailed copy is mirrored, the user's
// picture stays. Run from the actions menu on the window's own image the
// action still deletes the image's file.
TEST_F(ImageActions, CopiesForMailNeverDeleteTheirSource) {
    ActionFile("Flip", {kMirror, kDeleteSource});
    Actionseinlesen();
    const std::string bilddatei = box_.Path("photo.png");
    const std::string ordner = box_.Path("mail");
    std::filesystem::create_directories(ordner);
    ASSERT_EQ(std::system(("/usr/bin/convert -size 32x16 xc:red -fill blue -draw 'rectangle 0,0 15,15' " + bilddatei).c_str()), 0);
    pv::browserexport::Mailoptionen o;
    o.aktion = 2;  // the first action file
    const std::string name = pv::browserexport::Emaildateivorbereiten(bilddatei, ordner, o);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::filesystem::exists(bilddatei)) << "mailing a copy deleted the picture";
    // The copy is mirrored: the blue half is on the right.
    FILE* f = popen(("/usr/bin/convert " + ordner + "/" + name + " -format '%[fx:p{28,8}.b>0.5]%[fx:p{3,8}.b>0.5]' info:").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char aus[8] = {};
    (void)!fgets(aus, sizeof aus, f);
    pclose(f);
    EXPECT_STREQ(aus, "10");

    Bildrec* bild = pvtest::Testbild(3, 2, 32, [](SInt32, SInt32) { return 0xFF000000u; });
    ASSERT_NE(bild, nullptr);
    ASSERT_EQ(pv::files::PathToSpec(bilddatei, bild->Dateispec), noErr);
    Dobildaktionausfuehren(bild, 1, true);
    EXPECT_FALSE(std::filesystem::exists(bilddatei)) << "the window's own command keeps the action's meaning";
    PrvDisposeGWorld(&bild->Bildgworld);
    Disposebildptr(bild);
}

// The branch rules: a condition that fails goes on after its "else" or "end
// if" or at the next condition; an "else" reached from a holding condition
// goes on after the "end if"; without such an action the run ends.
TEST_F(ImageActions, ConditionsSkipTheirBranch) {
    Aktionenloeschen();
    std::vector<Aktionrec*> a;
    for (SInt16 k : {kCondition, kMirror, kElse, kRotate, kEndIf, kMirror, kCondition, kMirror}) {
        a.push_back(Aktionneu(k));
        Aktionanhaengen(a.back());
    }
    using pv::batch::Folgeaktion;
    EXPECT_EQ(Folgeaktion(a[0], true), a[1]);
    EXPECT_EQ(Folgeaktion(a[0], false), a[3]) << "after the else";
    EXPECT_EQ(Folgeaktion(a[2], true), a[5]) << "after the end if";
    EXPECT_EQ(Folgeaktion(a[6], false), nullptr) << "no else, end if or condition follows";
    EXPECT_EQ(Folgeaktion(a[7], true), nullptr);
    Aktionenloeschen();
}

}  // namespace
