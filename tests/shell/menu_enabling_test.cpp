// The menu enabling pass on the menu bar built from the application's
// resources: recent items and folders, reopen items, the New submenu and the
// File menu, the short menu bar's commands menu, the Window menu with its
// window list, the Help menu's tooltip item and the closing steps; and the
// window list itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Aliases.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/file_sandbox.h"
#include "foundation/window_kinds_support.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/ScriptsMenu.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MenuDispatch.h"
#include "shell/MenuEnabling.h"
#include "shell/WindowClosing.h"
#include "windows/WindowNameMenu.h"

namespace {

using pvtest::FileSandbox;
using pvtest::WindowKinds;

// The text comes back through a Str255, that is in its byte form of at most 255 characters. Tests
// on titles in other scripts read the CFString of the item instead.
std::string Text(MenuID menu, int item) {
    Str255 t;
    GetMenuItemText(GetMenuHandle(menu), MenuItemIndex(item), t);
    return t.str();
}

// Expected texts are looked up by message number, so the tests follow the application's own
// wording and do not have to spell it out.
std::string Message(SInt16 n) { return pv::shell::MenuMessage(n).str(); }

// Item numbers count from 1. The Menu Manager takes item 0 for the menu as a whole, which is how
// the filter menu is asked about further down.
bool Enabled(MenuID menu, int item) { return IsMenuItemEnabled(GetMenuHandle(menu), MenuItemIndex(item)); }

// A command key that the pass has taken away reads as a blank, not as 0, so the tests compare with
// ' '. The result starts at 0, so a call that fills in nothing matches neither a letter nor the
// blank.
CharParameter Key(MenuID menu, int item) {
    CharParameter c = 0;
    GetItemCmd(GetMenuHandle(menu), MenuItemIndex(item), &c);
    return c;
}

// An item without a mark gives noMark, which is 0 and also the starting value here.
CharParameter Mark(MenuID menu, int item) {
    CharParameter c = 0;
    GetItemMark(GetMenuHandle(menu), MenuItemIndex(item), &c);
    return c;
}

MenuItemAttributes Attributes(MenuID menu, int item) {
    MenuItemAttributes a = 0;
    GetMenuItemAttributes(GetMenuHandle(menu), MenuItemIndex(item), &a);
    return a;
}

// Separators and closing items such as "clear" count too: one recent file gives 3, namely the
// file, the separator and the clear item.
int Count(MenuID menu) { return CountMenuItems(GetMenuHandle(menu)); }

// An alias handle holding a record of a file that is not there (an earlier
// run's record, resolved by its path only).
AliasHandle MissingFileAlias(const std::string& name, const std::string& folder) {
    // Name and path are the fields set here and the rest keeps its defaults, so resolving has
    // nothing but the path to go by. No file is written there, so the alias does not resolve.
    pv::aliases::AliasRecord record;
    record.name = Str63(name);
    record.path = folder + "/" + name;
    const std::vector<UInt8> bytes = pv::aliases::WriteAliasRecord(record);
    Handle h = nullptr;
    // PtrToHand copies the bytes into a new handle, so the handle stays valid after the local
    // vector is gone. The caller takes the handle over and puts it into a slot of the folder
    // record.
    EXPECT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    return h;
}

// The file is written before the alias is made, so the alias has something to refer to and
// resolves when the menu is filled. A failure is reported by EXPECT, which lets the helper run on
// and return its handle.
AliasHandle FileAlias(const std::string& path) {
    FileSandbox::Write(path, "data");
    AliasHandle alias = nullptr;
    EXPECT_EQ(Newaliasfuerfile(FileSandbox::Spec(path), alias), noErr);
    return alias;
}

// The folder counterpart: the directory has to exist before its alias is made.
AliasHandle FolderAlias(const std::string& path) {
    FileSandbox::Mkdir(path);
    AliasHandle alias = nullptr;
    EXPECT_EQ(Newaliasfuerordner(FileSandbox::Spec(path), alias), noErr);
    return alias;
}

// Fixture for the enabling pass. It saves the settings and the window list handle, fixes the
// settings the rules read, and starts with no windows, no recent entries and an empty clipboard. A
// test then builds a bar, puts windows or records in place and calls Menueflagssetzen, whose
// effect is read back from the menus.
class MenuEnabling : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        WindowKinds::Clear();
        G_fontmenuhdl = nullptr;
        // The whole record is copied before the fields below are overwritten. TearDown writes the
        // copy back, so a test may change any setting without undoing it itself.
        savedPrefs_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Showallmenuitems = 1;
        p.Showsavecommand = 1;
        p.Displayrememberrecentfiles = 1;
        p.Openrecentmaxan = 10;
        p.Saveallowsaveofunchangeddocs = 0;
        p.Displayshowtooltips = 0;
        p.Twaindisableshortcut = 0;
        p.Displayshowscriptmenu = 1;
        // Empty slots at the start are what make exact item counts possible in the tests of the
        // recent menus.
        pv::prefs::ClearFolderRecords();
        savedUtil_ = G_utilfensterhdl;
        // The test works on a window list of its own. NewHandleClear fills it with zeros, so it
        // starts with a count of 0 and null windows.
        G_utilfensterhdl = reinterpret_cast<Utilfensterrec**>(NewHandleClear(sizeof(Utilfensterrec)));
        ASSERT_NE(G_utilfensterhdl, nullptr);
        // The rules for New from the clipboard and the reload of the clipboard window depend on
        // what the scrap holds, so it is emptied before and after each test.
        Prvzeroscrap();
    }
    void TearDown() override {
        // Each window is checked first, so one that is already gone is skipped and not disposed a
        // second time.
        for (WindowRef w : windows_)
            if (IsValidWindowPtr(w)) DisposeWindow(w);
        WindowKinds::Clear();
        pv::prefs::ClearFolderRecords();
        // The handle made in SetUp must be released before the saved one is put back. In the other
        // order the application's own list would be disposed and this one lost.
        DisposeHandle(reinterpret_cast<Handle>(G_utilfensterhdl));
        G_utilfensterhdl = savedUtil_;
        // The filter menu is made by a single test. Releasing it here also covers the case where
        // an assertion ends that test early.
        if (G_filterhdl) {
            DisposeMenu(G_filterhdl);
            G_filterhdl = nullptr;
        }
        *G_origingParameterPtr = savedPrefs_;
        Prvzeroscrap();
        ClearMenuBar();
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
        // The font menu globals are cleared once the menus have been reset, so the next test does
        // not start with a handle or a visible flag from this one.
        G_fonthiermenuhdl = nullptr;
        G_fontvisible = false;
        G_fontmenuhdl = nullptr;
    }

    // The setting is written before the bar is built because it decides between the full and the
    // short bar. An ASSERT in a helper leaves the helper alone, so after a failure here the test
    // body still goes on.
    void BuildBar(bool showAll = true) {
        G_origingParameterPtr->Showallmenuitems = showAll ? 1 : 0;
        Menueaufbauen(true);
        ASSERT_NE(GetMenuHandle(kFileMenuID), nullptr);
        ASSERT_NE(GetMenuHandle(kWindowMenuID), nullptr);
    }

    // The window is noted for TearDown but belongs to no kind yet. Until the test registers it
    // with kinds as an image, browser, layout or batch window, the window list does not show it.
    WindowRef Window(const char* title) {
        WindowRef w = WindowKinds::Window();
        SetWTitle(w, Str255(title));
        windows_.push_back(w);
        return w;
    }

    // The handle is followed anew on each call, so the tests read the current record and keep no
    // pointer into it between passes.
    Utilfensterrec& List() { return **G_utilfensterhdl; }

    // The menu bar's GPS menu with its item 8 disabled.
    static MenuRef GpsMenu() {
        // Item 8 is switched off on purpose. If it is on after a pass, the GPS rules must have
        // run.
        MenuRef m = GetMenuHandle(499);
        EXPECT_NE(m, nullptr);
        DisableMenuItem(m, 8);
        return m;
    }

    // Registers windows as images, browsers, layouts or batch windows and hands out the record
    // that belongs to each, which the tests then fill in.
    WindowKinds kinds;
    FileSandbox box;
    std::vector<WindowRef> windows_;
    Parameterrec savedPrefs_{};
    // The handle found in G_utilfensterhdl before the test, kept until TearDown puts it back.
    Utilfensterrec** savedUtil_ = nullptr;
};

// ---- Recent items and recent folders

TEST_F(MenuEnabling, RememberingOffEmptiesBothRecentMenus) {
    BuildBar();
    Folderrec& f = *G_folderptr;
    f.Recentitems[0] = FileAlias(box.Path("work/a.jpg"));
    f.Recentbrowseritems[0] = FolderAlias(box.Path("work/pictures"));
    // The lists are refilled when they are marked as changed, so both flags are set after the
    // slots have been written by hand.
    f.Recentitemschanged = f.Recentbrowseritemschanged = 1;

    Menueflagssetzen(0);
    EXPECT_EQ(Count(kRecentItemsMenuID), 3);  // the file, a separator, the clear item
    EXPECT_EQ(Count(kRecentFoldersMenuID), 3);
    EXPECT_TRUE(Enabled(kFileMenuID, 3));
    EXPECT_TRUE(Enabled(kFileMenuID, 6));

    // Neither list is marked as changed here. The setting alone has to empty both menus, reset
    // their counters and switch off the two File items they hang from.
    G_origingParameterPtr->Displayrememberrecentfiles = 0;
    Menueflagssetzen(0);
    EXPECT_EQ(Count(kRecentItemsMenuID), 0);
    EXPECT_EQ(Count(kRecentFoldersMenuID), 0);
    EXPECT_EQ(G_recentitemsmenuanz, 0);
    EXPECT_EQ(G_recentfoldersmenuanz, 0);
    EXPECT_FALSE(Enabled(kFileMenuID, 3));
    EXPECT_FALSE(Enabled(kFileMenuID, 6));

    // Switched on again, the empty menus are filled anew.
    G_origingParameterPtr->Displayrememberrecentfiles = 1;
    Menueflagssetzen(0);
    EXPECT_EQ(Count(kRecentItemsMenuID), 3);
    EXPECT_EQ(Count(kRecentFoldersMenuID), 3);
    EXPECT_TRUE(Enabled(kFileMenuID, 3));
}

// A recent file that is gone is listed under the whole name its record
// keeps in its path (any script), not the short stand-in of its record.
TEST_F(MenuEnabling, AGoneRecentFileShowsItsWholeName) {
    BuildBar();
    Folderrec& f = *G_folderptr;
    const std::string japanisch = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C.png";
    pv::aliases::AliasRecord record;
    // The recorded name and the last part of the path differ on purpose, so the item's text tells
    // which of the two was used.
    record.name = Str63("___#1F.png");
    record.path = box.Path("work") + "/" + japanisch;
    const std::vector<UInt8> bytes = pv::aliases::WriteAliasRecord(record);
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    f.Recentitems[0] = h;
    G_origingParameterPtr->Openrecentmaxan = 4;
    f.Recentitemschanged = 1;
    Menueflagssetzen(0);
    MenuRef menu = GetMenuHandle(kRecentItemsMenuID);
    CFStringRef text = nullptr;
    // The name has characters that a Str255 cannot hold, so the text is fetched as a CFString and
    // compared as UTF-8. The copy belongs to the caller and is released once it has been
    // converted.
    ASSERT_EQ(CopyMenuItemTextAsCFString(menu, 1, &text), noErr);
    char utf8[512] = {};
    ASSERT_TRUE(CFStringGetCString(text, utf8, sizeof utf8, kCFStringEncodingUTF8));
    CFRelease(text);
    EXPECT_EQ(std::string(utf8), japanisch);
    // No file was written at that path, so the item is listed but cannot be chosen.
    EXPECT_FALSE(Enabled(kRecentItemsMenuID, 1));
}

TEST_F(MenuEnabling, RecentItemsShowPathsAndUnresolvedNames) {
    BuildBar();
    Folderrec& f = *G_folderptr;
    const std::string photo = box.Path("work/photo one.jpg");
    f.Recentitems[0] = FileAlias(photo);
    f.Recentitems[1] = MissingFileAlias("gone.jpg", box.Path("work"));
    // Slot 2 is empty and passed over.
    f.Recentitems[3] = MissingFileAlias("-", box.Path("work"));
    f.Recentitems[4] = FileAlias(box.Path("work/beyond the limit.jpg"));
    // The limit counts slots, not filled entries. With 4, slots 0 to 3 are looked at and the
    // existing file in slot 4 stays out although slot 2 is empty. Slots 0, 1 and 3 give items 1 to
    // 3, then come the separator and the clear item, 5 in all.
    G_origingParameterPtr->Openrecentmaxan = 4;
    f.Recentitemschanged = 1;

    Menueflagssetzen(0);
    ASSERT_EQ(Count(kRecentItemsMenuID), 5);
    EXPECT_EQ(G_recentitemsmenuanz, 5);
    EXPECT_EQ(f.Recentitemschanged, 0);

    struct Row {
        int item;
        std::string text;
        bool enabled;
    };
    const Row rows[] = {
        {1, photo, true},      // a resolved alias shows its POSIX path
        {2, "gone.jpg", false},  // an alias that no longer resolves: its recorded name, disabled
        {3, "-", false},       // a name like "-" stays an ordinary item
        {5, Message(736), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        EXPECT_EQ(Text(kRecentItemsMenuID, r.item), r.text);
        EXPECT_EQ(Enabled(kRecentItemsMenuID, r.item), r.enabled);
    }
    // AppendMenu reads a leading "-" as a separator and treats other characters as commands. The
    // entry named "-" must therefore be a plain item with IgnoreMeta set, while item 4 shows the
    // same text as the real separator.
    EXPECT_EQ(Attributes(kRecentItemsMenuID, 3) & kMenuItemAttrSeparator, 0u);
    EXPECT_NE(Attributes(kRecentItemsMenuID, 3) & kMenuItemAttrIgnoreMeta, 0u);
    EXPECT_EQ(Text(kRecentItemsMenuID, 4), "-");  // the separator before the clear item
    // The file specs are kept by slot and not by menu item: the entry shown as item 3 has its spec
    // at index 3, since slot 2 is empty, and not at index 2.
    EXPECT_EQ(f.Recentitemspecs[0].name, "photo one.jpg");
    EXPECT_EQ(f.Recentitemspecs[1].name, "gone.jpg");
    EXPECT_EQ(f.Recentitemspecs[3].name, "-");

    // Unchanged lists are not rebuilt: the gone file stays listed as it was.
    std::filesystem::remove(photo);
    Menueflagssetzen(0);
    EXPECT_TRUE(Enabled(kRecentItemsMenuID, 1));
    // Setting the flag forces a rebuild. The alias now fails to resolve, so the item changes from
    // the full path to the bare name and is disabled.
    f.Recentitemschanged = 1;
    Menueflagssetzen(0);
    EXPECT_EQ(Text(kRecentItemsMenuID, 1), "photo one.jpg");
    EXPECT_FALSE(Enabled(kRecentItemsMenuID, 1));
}

// Guards the mapping from item to slot. Taking slot = item - 1 would send item 1 to the empty slot
// 0 and item 2 to "second.jpg" in slot 1.
TEST_F(MenuEnabling, RecentItemsReachTheirOwnSlotAfterEmptySlotsAndRebuilds) {
    BuildBar();
    Folderrec& f = *G_folderptr;
    // Slots 0 and 2 are empty: item 1 is slot 1, item 2 slot 3.
    f.Recentitems[1] = MissingFileAlias("second.jpg", box.Path("work"));
    f.Recentitems[3] = MissingFileAlias("fourth.jpg", box.Path("work"));
    f.Recentitemschanged = 1;
    // Chooses an item through the real dispatch and returns what was written to stderr. Both files
    // are missing, so the complaint about them names the entry that was reached, and an empty
    // result means that no entry was tried.
    auto choose = [](SInt16 item) {
        ::testing::internal::CaptureStderr();
        Menuebehandlung(kRecentItemsMenuID, item, 0, false);
        return ::testing::internal::GetCapturedStderr();
    };
    // The second pass meets a newly built bar while the lists are not marked as changed again. The
    // menu must still be filled, with 2 files, the separator and the clear item, and lead to the
    // same slots.
    for (int pass = 0; pass < 2; ++pass) {
        Menueflagssetzen(0);
        ASSERT_EQ(Count(kRecentItemsMenuID), 4) << pass;
        std::string said = choose(1);
        EXPECT_NE(said.find("second.jpg"), std::string::npos) << said;
        said = choose(2);
        EXPECT_NE(said.find("fourth.jpg"), std::string::npos) << said;
        EXPECT_EQ(choose(3), "");  // the separator names no entry
        // A new menu bar (the setting "show all menu items" changed) keeps
        // the items' meaning.
        ClearMenuBar();
        Menueaufbauen(false);
    }
    // The loop ends with a fresh bar, so one more pass is needed to fill the menu before its item
    // 4 can be chosen.
    Menueflagssetzen(0);
    choose(4);  // clear the list
    EXPECT_EQ(f.Recentitems[1], nullptr);
    EXPECT_EQ(f.Recentitems[3], nullptr);
}

TEST_F(MenuEnabling, AFullWindowListSaysSoBelowItsWindows) {
    BuildBar();
    // Three windows more than the list can take, so that the overflow is certain.
    for (int i = 0; i < kUtilfensterMax + 3; ++i) kinds.Image(Window(("image " + std::to_string(i)).c_str()));
    SelectWindow(windows_.front());
    Menueflagssetzen(0);
    EXPECT_EQ(List().count, kUtilfensterMax);
    // The 24 fixed items, one separator, the listed windows and the closing note. For a limit of
    // 100, as the note words it, that makes item 126.
    const SInt16 last = SInt16(24 + 1 + kUtilfensterMax + 1);
    ASSERT_EQ(Count(kWindowMenuID), last);
    EXPECT_EQ(Text(kWindowMenuID, 26), "image 0");
    EXPECT_NE(Text(kWindowMenuID, last).find("at most 100 windows"), std::string::npos) << Text(kWindowMenuID, last);
    EXPECT_FALSE(Enabled(kWindowMenuID, last));
}

TEST_F(MenuEnabling, RecentFoldersShowPaths) {
    BuildBar();
    Folderrec& f = *G_folderptr;
    const std::string folder = box.Path("work/holiday");
    f.Recentbrowseritems[0] = FolderAlias(folder);
    f.Recentbrowseritems[1] = MissingFileAlias("-", box.Path("work"));
    f.Recentbrowseritemschanged = 1;
    // Marking the empty list of files as changed must not leave a lone separator and clear item
    // behind: that menu ends with no items at all.
    f.Recentitemschanged = 1;  // an empty list of recent items

    Menueflagssetzen(0);
    // Two folders, the separator and the clear item. The missing entry is made with the file
    // helper, which is enough because it does not resolve anyway.
    ASSERT_EQ(Count(kRecentFoldersMenuID), 4);
    EXPECT_EQ(Text(kRecentFoldersMenuID, 1), folder);
    EXPECT_TRUE(Enabled(kRecentFoldersMenuID, 1));
    EXPECT_EQ(Text(kRecentFoldersMenuID, 2), "-");
    EXPECT_FALSE(Enabled(kRecentFoldersMenuID, 2));
    EXPECT_EQ(Attributes(kRecentFoldersMenuID, 2) & kMenuItemAttrSeparator, 0u);
    EXPECT_EQ(Text(kRecentFoldersMenuID, 4), Message(736));
    EXPECT_EQ(f.Recentbrowseritemschanged, 0);
    EXPECT_EQ(G_recentfoldersmenuanz, 4);
    // No recent items at all: the item of menu 146 is disabled.
    EXPECT_EQ(Count(kRecentItemsMenuID), 0);
    EXPECT_FALSE(Enabled(kFileMenuID, 3));
}

// The pass goes by the two counts alone here, with no entries behind them. The File item that
// opens the submenu and the first reopen item need either count, the other two need their own: 2
// files and 0 folders enable images but not browsers.
TEST_F(MenuEnabling, ReopenItemsFollowTheCounts) {
    BuildBar();
    struct Case {
        SInt32 files, folders;
        bool all, images, browsers;
    };
    const Case cases[] = {{0, 0, false, false, false}, {2, 0, true, true, false}, {0, 3, true, false, true},
                          {1, 1, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << "/" << c.folders);
        G_recentrec.Recentfilelist = c.files;
        G_recentrec.Recentfolderlist = c.folders;
        Menueflagssetzen(0);
        EXPECT_EQ(Enabled(kFileMenuID, 7), c.all);
        EXPECT_EQ(Enabled(kReopenMenuID, 1), c.all);
        EXPECT_EQ(Enabled(kReopenMenuID, 2), c.images);
        EXPECT_EQ(Enabled(kReopenMenuID, 3), c.browsers);
    }
}

// ---- New submenu and File menu

TEST_F(MenuEnabling, CommandKeysDependOnTheFrontWindow) {
    BuildBar();
    ASSERT_NE(G_scannenmenuhdl, nullptr);
    AppendMenu(G_scannenmenuhdl, Str255("Scanner"));  // the acquisition sources are listed elsewhere
    Menueflagssetzen(0);
    EXPECT_EQ(Key(kNewSubmenuID, 1), 'N');
    EXPECT_EQ(Key(kFileMenuID, 26), 'D');
    EXPECT_EQ(Key(kAcquireMenuID, 1), 'T');
    EXPECT_FALSE(Enabled(kFileMenuID, 8));  // nothing to close

    // With a browser in front the New item gives up its key, while the slide show keeps Command-D.
    WindowRef browserWindow = Window("Pictures");
    kinds.Browser(browserWindow);
    SelectWindow(browserWindow);
    Menueflagssetzen(0);
    EXPECT_EQ(Key(kNewSubmenuID, 1), ' ');  // Command-N does not reach New
    EXPECT_EQ(Key(kFileMenuID, 26), 'D');
    EXPECT_TRUE(Enabled(kFileMenuID, 8));
    EXPECT_TRUE(Enabled(kFileMenuID, 35));

    // With a batch window in front it is the other way round: New has its key back and the slide
    // show loses its own. The scanner key goes blank because of the setting and not because of the
    // window.
    WindowRef batchWindow = Window("Batch");
    kinds.Batch(batchWindow);
    SelectWindow(batchWindow);
    G_origingParameterPtr->Twaindisableshortcut = 1;
    Menueflagssetzen(0);
    EXPECT_EQ(Key(kNewSubmenuID, 1), 'N');
    EXPECT_EQ(Key(kFileMenuID, 26), ' ');  // Command-D does not reach the slide show
    EXPECT_EQ(Key(kAcquireMenuID, 1), ' ');
    EXPECT_FALSE(Enabled(kFileMenuID, 35));
}

TEST_F(MenuEnabling, SaveRulesOfAnImage) {
    BuildBar();
    WindowRef w = Window("photo.jpg");
    Bildrec* image = kinds.Image(w);
    SelectWindow(w);
    // A non-null Movie that differs from kVerstecktesbildfilm, so the rules can be seen to tell an
    // ordinary film from a video capture. No film is opened for it.
    Movie const someMovie = reinterpret_cast<Movie>(&image);

    struct Case {
        const char* what;
        bool changed;
        SInt32 allowUnchanged;
        UInt8 saveShown;
        Movie movie;
        bool save, saveAs, saveAsCopy, saveAll;
    };
    // Save needs a change or the setting that allows unchanged documents. A hidden save command
    // overrules both and turns off all four items, even for a changed image. A film loses Save and
    // Save As but keeps the copy, and a capture loses the copy as well.
    const Case cases[] = {
        {"unchanged", false, 0, 1, nullptr, false, true, true, true},
        {"unchanged, allowed", false, 1, 1, nullptr, true, true, true, true},
        {"changed", true, 0, 1, nullptr, true, true, true, true},
        {"save command hidden", true, 1, 0, nullptr, false, false, false, false},
        {"movie", true, 0, 1, someMovie, false, false, true, true},
        {"video capture", true, 0, 1, kVerstecktesbildfilm, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image->Bildveraendert = c.changed;
        image->Bildfilm = c.movie;
        G_origingParameterPtr->Saveallowsaveofunchangeddocs = c.allowUnchanged;
        G_origingParameterPtr->Showsavecommand = c.saveShown;
        Menueflagssetzen(0);
        EXPECT_EQ(Enabled(kFileMenuID, 12), c.save);
        EXPECT_EQ(Enabled(kFileMenuID, 13), c.saveAs);
        EXPECT_EQ(Enabled(kFileMenuID, 14), c.saveAsCopy);
        EXPECT_EQ(Enabled(kFileMenuID, 16), c.saveAll);
        EXPECT_EQ(Enabled(kFileMenuID, 22), c.saveShown != 0);
        EXPECT_FALSE(Enabled(kFileMenuID, 23));
        EXPECT_TRUE(Enabled(kFileMenuID, 10));
    }
    // The film is taken away before the Revert checks, so that their result depends on the change
    // flag, the file and its type alone.
    image->Bildfilm = nullptr;

    // Revert needs a changed image with a file whose type has a save format.
    image->Bildveraendert = true;
    image->Dateivorhanden = true;
    image->Dateityp = FourCC("JPEG");
    Menueflagssetzen(0);
    EXPECT_TRUE(Enabled(kFileMenuID, 18));
    image->Dateityp = FourCC("WAND");  // a type no writer makes
    Menueflagssetzen(0);
    EXPECT_FALSE(Enabled(kFileMenuID, 18));
    image->Dateityp = FourCC("JPEG");
    image->Bildveraendert = false;
    Menueflagssetzen(0);
    EXPECT_FALSE(Enabled(kFileMenuID, 18));
}

TEST_F(MenuEnabling, ClipboardSelectionAndPrintTexts) {
    BuildBar();
    Menueflagssetzen(0);
    EXPECT_FALSE(Enabled(kNewSubmenuID, 2));
    EXPECT_FALSE(Enabled(kNewSubmenuID, 3));
    EXPECT_EQ(Text(kFileMenuID, 35), Message(218));

    // The bytes are no usable picture. It is enough for the rules that the clipboard holds an
    // entry of type PICT.
    const UInt8 picture[16] = {};
    ASSERT_EQ(Prvputscrap(sizeof picture, FourCC("PICT"), picture), noErr);
    WindowRef w = Window("photo.jpg");
    Bildrec* image = kinds.Image(w);
    SelectWindow(w);
    // NewRgn gives an empty region, and that already counts as a selection: the rules look at
    // whether the region is there. New from the selection is enabled and the print item changes
    // from message 218 to 1111.
    image->Markierungsregion = NewRgn();
    Menueflagssetzen(0);
    EXPECT_TRUE(Enabled(kNewSubmenuID, 2));
    EXPECT_TRUE(Enabled(kNewSubmenuID, 3));
    EXPECT_TRUE(Enabled(kNewSubmenuID, 5));
    EXPECT_EQ(Text(kFileMenuID, 35), Message(1111));

    // The region is disposed and the field set to null together, so the next pass finds no
    // selection and no stale region.
    DisposeRgn(image->Markierungsregion);
    image->Markierungsregion = nullptr;
    Menueflagssetzen(0);
    EXPECT_FALSE(Enabled(kNewSubmenuID, 5));
    EXPECT_EQ(Text(kFileMenuID, 35), Message(218));
}

TEST_F(MenuEnabling, SlideShowItemsAndFullBarNewItems) {
    BuildBar();
    Menueflagssetzen(0);
    EXPECT_TRUE(Enabled(kFileMenuID, 26));
    EXPECT_TRUE(Enabled(kNewSubmenuID, 8));
    EXPECT_TRUE(Enabled(kNewSubmenuID, 10));

    // An open slide show or file list is recognised by the window pointer in its global record, so
    // setting the two pointers is all it takes.
    WindowRef show = Window("Slide Show");
    G_slideshowrec.Showfenster = show;
    WindowRef list = Window("File List");
    G_listerec.Listefenster = list;
    Menueflagssetzen(0);
    EXPECT_FALSE(Enabled(kFileMenuID, 26));
    EXPECT_FALSE(Enabled(kFileMenuID, 27));
    EXPECT_FALSE(Enabled(kFileMenuID, 28));
    EXPECT_FALSE(Enabled(kNewSubmenuID, 8));
    EXPECT_FALSE(Enabled(kNewSubmenuID, 9));
    // Both globals are cleared before TearDown disposes the windows, otherwise they would point to
    // windows that no longer exist.
    G_slideshowrec.Showfenster = nullptr;
    G_listerec.Listefenster = nullptr;
}

// ---- Menu bars and the rules that come later

TEST_F(MenuEnabling, FullBarRunsEveryRuleGroup) {
    BuildBar(true);
    MenuRef gps = GpsMenu();
    // Items the full bar's rules enable or disable without any window.
    DisableMenuItem(GetMenuHandle(161), 9);
    EnableMenuItem(GetMenuHandle(162), 2);
    EnableMenuItem(GetMenuHandle(132), 32);
    Menueflagssetzen(0x0800);
    EXPECT_TRUE(Enabled(161, 9));    // Edit rules
    EXPECT_FALSE(Enabled(162, 2));   // Image rules
    EXPECT_FALSE(Enabled(132, 32));  // Effects rules
    EXPECT_TRUE(IsMenuItemEnabled(gps, 8));  // the GPS rules of both bars
    // The Scripts menu is rebuilt: its two fixed items, a separator and the
    // two photo-library items come before the first action.
    EXPECT_EQ(G_actionmenuoffset, 5);
    EXPECT_GE(Count(kScriptsMenuID), 5);
    EXPECT_TRUE(Enabled(kFileMenuID, 1));
}

// The GPS menu with a browser in front: Show in Map (items 1 to 3) for one
// selected entry with a known position; Set Position, Edit Position and
// Remove GPS Data for any selection.
TEST_F(MenuEnabling, GpsItemsFollowTheBrowsersSelection) {
    BuildBar(true);
    MenuRef gps = GpsMenu();
    WindowRef w = Window("Pictures");
    Browserrec* browser = kinds.Browser(w);
    SelectWindow(w);
    // The two entries live on the stack and are linked by hand, a to b and then the end of the
    // chain. The entry count set on the browser has to agree with that chain.
    Browserdateirec a{}, b{};
    a.Naechster = &b;
    browser->Dateieintraege = &a;
    browser->Eintraganzahl = 2;
    struct Case {
        bool aSelected, bSelected, aGps;
        bool show, remove;
    };
    // The second case shows that the selected entry's own position counts: b has one, but a is
    // selected and has none. In the third case both have a position, yet two selected entries are
    // too many for the map.
    const Case cases[] = {{true, false, true, true, true},
                          {true, false, false, false, true},
                          {true, true, true, false, true},
                          {false, false, true, false, false}};
    for (const Case& c : cases) {
        a.Markiert = c.aSelected;
        b.Markiert = c.bSelected;
        a.Hatgps = c.aGps;
        b.Hatgps = 1;
        Menueflagssetzen(0);
        for (MenuItemIndex item : {1, 2, 3}) EXPECT_EQ(IsMenuItemEnabled(gps, item), c.show) << item;
        EXPECT_EQ(IsMenuItemEnabled(gps, 15), c.remove);
    }
    // The browser record outlives this function while a and b do not, so the chain is unhooked
    // before they go out of scope.
    browser->Dateieintraege = nullptr;
    browser->Eintraganzahl = 0;
}

TEST_F(MenuEnabling, UndoAndRedoItemsNameTheirLevels) {
    BuildBar(true);
    WindowRef w = Window("photo.jpg");
    Bildrec* image = kinds.Image(w);
    SelectWindow(w);
    // Three levels exist, and Undoindex tells how many of them are applied. Undo names the level
    // just below the index, redo the level at the index.
    image->Undoanzahl = 3;
    image->Undoebenen[0].undotext = Str255("Scaling");
    image->Undoebenen[1].undotext = Str255("Margins");
    image->Undoebenen[2].undotext = Str255("Invert");
    Str255 undoWord, redoWord;
    Stringholen(190, undoWord);
    Stringholen(1078, redoWord);

    struct Case {
        SInt32 index;
        bool undo, redo;
        std::string undoText, redoText;
    };
    // With index 2 undo names level 1, "Margins", with the number 2, and redo names level 2,
    // "Invert", with 3 - 2 = 1 step left. At index 0 there is nothing to undo and at index 3
    // nothing to redo, so that item is disabled and shows its bare word.
    const Case cases[] = {
        {0, false, true, undoWord.str(), redoWord.str() + ": Scaling (3)"},
        {2, true, true, undoWord.str() + ": Margins (2)", redoWord.str() + ": Invert (1)"},
        {3, true, false, undoWord.str() + ": Invert (3)", redoWord.str()},
    };
    for (const Case& c : cases) {
        image->Undoindex = c.index;
        Menueflagssetzen(0);
        EXPECT_EQ(Enabled(161, 1), c.undo) << c.index;
        EXPECT_EQ(Enabled(161, 2), c.redo) << c.index;
        EXPECT_EQ(Text(161, 1), c.undoText) << c.index;
        EXPECT_EQ(Text(161, 2), c.redoText) << c.index;
    }
    // The levels hold texts and no saved content, so the counts go back to zero while the image
    // record is still there.
    image->Undoanzahl = 0;
    image->Undoindex = 0;
}

// The Edit, Image, Colors, Effects and image submenu rules for a few states
// of the front image: enabled items, check marks and item texts.
TEST_F(MenuEnabling, ImageMenusFollowTheFrontImage) {
    BuildBar(true);
    WindowRef w = Window("photo.png");
    Bildrec* image = kinds.Image(w);
    SelectWindow(w);
    image->Filmtyp = FourCC("    ");
    image->Bildbreite = 100;
    image->Bildhoehe = 80;
    // Equal factors of 1.0 mean that the display size is the image size. The size item is then off
    // and shows its message with nothing added.
    image->Zoomfaktorx = image->Zoomfaktory = 1.0;
    image->Farbmodus = 4;

    struct Item {
        SInt16 menu, item;
        bool enabled;
    };
    struct Case {
        const char* name;
        SInt32 depth;
        int selection;  // 0 none, 1 rectangular, 2 free-form
        double zoomY;
        std::vector<Item> items;
        std::vector<std::pair<SInt16, SInt16>> checked;  // (menu, item) carrying the check mark
        std::string sizeItem6;                           // text of size item 6 ("" = message 1266 alone)
    };
    const std::string apply = Message(1266);
    // Each case lists just the items that its state is about. Items and check marks left out of a
    // row are not checked, so a row says nothing about them.
    const Case cases[] = {
        {"32 bits", 32, 0, 1.0,
         {{162, 2, true}, {165, 1, true}, {165, 3, true}, {139, 1, true}, {164, 14, true}, {164, 18, true},
          {164, 19, false}, {164, 2, false}, {161, 4, false}, {161, 5, true}, {161, 7, false}, {132, 5, true},
          {166, 3, true}, {166, 6, false}, {198, 2, true}, {198, 1, false}, {140, 1, true}},
         {{164, 19}, {199, 4}}, ""},
        {"8 bits", 8, 0, 1.0,
         {{164, 17, true}, {164, 2, true}, {164, 11, true}, {132, 5, false}, {138, 2, false}},
         {{164, 17}}, ""},
        {"1 bit", 1, 0, 1.0,
         {{164, 11, false}, {164, 22, false}, {140, 1, false}, {132, 3, false}, {197, 1, false}},
         {{164, 14}}, ""},
        {"rectangular selection", 32, 1, 1.0,
         {{139, 1, true}, {165, 1, true}, {165, 4, false}, {161, 4, true}, {161, 7, true}, {161, 23, true},
          {161, 22, false}, {164, 14, false}, {166, 3, false}, {198, 5, true}},
         {}, ""},
        {"free-form selection", 32, 2, 1.0,
         {{139, 1, false}, {139, 2, false}, {165, 1, false}, {165, 3, false}, {161, 14, true}},
         {}, ""},
        {"display size", 32, 0, 2.0, {{166, 6, true}}, {}, " (100x160)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->Bildtiefe = c.depth;
        // Just the vertical factor changes. In the last case 80 * 2.0 gives 160 while the width
        // stays 100, hence the text " (100x160)" and the enabled item.
        image->Zoomfaktory = c.zoomY;
        image->Markierungsregion = c.selection ? NewRgn() : nullptr;
        // A selection is a region together with this flag. Both kinds use an empty region here, so
        // the flag alone makes the difference between a rectangular and a free-form selection.
        image->Markierungrechteckig = c.selection == 1;
        Menueflagssetzen(0);
        for (const Item& i : c.items) EXPECT_EQ(Enabled(i.menu, i.item), i.enabled) << i.menu << "/" << i.item;
        for (const auto& [menu, item] : c.checked) EXPECT_EQ(Mark(menu, item), checkMark) << menu << "/" << item;
        EXPECT_EQ(Text(166, 6), apply + c.sizeItem6);
        if (image->Markierungsregion) DisposeRgn(image->Markierungsregion);
        image->Markierungsregion = nullptr;
    }
    // The colour-depth submenu hangs from Colors item 1 only above 8 bits.
    MenuID sub = 0;
    // The last case left the image at 32 bits, so the submenu is expected here without a further
    // pass. At 8 bits the item must lose it, and its submenu number reads 0.
    GetMenuItemHierarchicalID(GetMenuHandle(164), 1, &sub);
    EXPECT_EQ(sub, 173);
    image->Bildtiefe = 8;
    Menueflagssetzen(0);
    GetMenuItemHierarchicalID(GetMenuHandle(164), 1, &sub);
    EXPECT_EQ(sub, 0);

    // Without an image: the undo items have their plain names and are off;
    // the Image menu's items are off; the grid and selection frame items
    // are named after their settings.
    G_origingParameterPtr->Editgridactive = 1;
    G_origingParameterPtr->Editshowselectionframe = 0;
    // This window is registered as no kind at all, so there is a front window but no front image.
    SelectWindow(Window("other"));
    Menueflagssetzen(0);
    EXPECT_FALSE(Enabled(161, 1));
    EXPECT_EQ(Text(161, 1), Message(190));
    EXPECT_FALSE(Enabled(162, 2));
    EXPECT_FALSE(Enabled(161, 5));
    EXPECT_EQ(Text(161, 28), Message(731));
    EXPECT_EQ(Text(161, 20), Message(1254));
}

TEST_F(MenuEnabling, ShortBarCommandsMenu) {
    BuildBar(false);
    ASSERT_NE(GetMenuHandle(kShortCommandsMenuID), nullptr);
    // The full bar's Edit rules would enable Edit item 9; the GPS rules of
    // both bars enable GPS item 8.
    MenuRef edit = GetMenu(161);
    ASSERT_NE(edit, nullptr);
    InsertMenu(edit, hierMenu);
    DisableMenuItem(edit, 9);
    MenuRef gps = GpsMenu();
    Menueflagssetzen(0);
    EXPECT_FALSE(Enabled(161, 9));
    EXPECT_TRUE(IsMenuItemEnabled(gps, 8));
    EXPECT_FALSE(Enabled(kFileMenuID, 1));
    for (int item : {1, 3, 4, 5, 6, 7, 11, 12}) EXPECT_FALSE(Enabled(kShortCommandsMenuID, item)) << item;
    EXPECT_EQ(Text(kShortCommandsMenuID, 9), Message(42));

    WindowRef w = Window("anim.gif");
    Bildrec* image = kinds.Image(w);
    SelectWindow(w);
    struct Case {
        OSType frames;
        bool selection;
        bool fullScreen, play;
    };
    // Full screen needs an image without a selection, and play also needs GIF frames. The third
    // case has the frames, but the selection turns both off.
    const Case cases[] = {{FourCC("    "), false, true, false},
                          {FourCC("GIFf"), false, true, true},
                          {FourCC("GIFf"), true, false, false}};
    for (const Case& c : cases) {
        image->Filmtyp = c.frames;
        image->Markierungsregion = c.selection ? NewRgn() : nullptr;
        Menueflagssetzen(0);
        EXPECT_EQ(Enabled(kShortCommandsMenuID, 11), c.fullScreen);
        EXPECT_EQ(Enabled(kShortCommandsMenuID, 12), c.play);
        if (image->Markierungsregion) DisposeRgn(image->Markierungsregion);
        image->Markierungsregion = nullptr;
    }

    // The clipboard window item hides an open clipboard window and brings
    // its content up to date when the clipboard changed.
    G_clipboardrec.Clipfenster = Window("Clipboard");
    // One more than the present count makes the clipboard look changed since the window was last
    // filled. The pass must then reload it and store the true count, and with both counts equal
    // the second pass leaves the marked type alone.
    G_clipboardrec.Clipscrapzaehler = SInt16(Prvgetscrapcount() + 1);
    G_clipboardrec.Clipinhaltstyp = FourCC("mark");  // what a reload replaces
    Menueflagssetzen(0);
    EXPECT_EQ(Text(kShortCommandsMenuID, 9), Message(43));
    EXPECT_EQ(G_clipboardrec.Clipinhaltstyp, FourCC("????")) << "reloaded from the empty clipboard";
    EXPECT_EQ(G_clipboardrec.Clipscrapzaehler, Prvgetscrapcount());
    G_clipboardrec.Clipinhaltstyp = FourCC("mark");
    Menueflagssetzen(0);
    EXPECT_EQ(G_clipboardrec.Clipinhaltstyp, FourCC("mark")) << "no change, no reload";
    // The window itself is disposed in TearDown, so the global must let go of it first.
    G_clipboardrec.Clipfenster = nullptr;
}

TEST_F(MenuEnabling, FilterAndEditorMenusFollowTheImage) {
    BuildBar();
    G_filterhdl = NewMenu(3000, Str255("Filters"));
    AppendMenu(G_filterhdl, Str255("Blur"));
    ASSERT_NE(G_externalhdl, nullptr);
    ASSERT_GT(CountMenuItems(G_externalhdl), 0);

    Menueflagssetzen(0);
    // Item 0 asks for the filter menu as a whole, since the pass switches that menu on and off in
    // one step. The editor menu is checked by its first item.
    EXPECT_FALSE(IsMenuItemEnabled(G_filterhdl, 0));
    EXPECT_FALSE(IsMenuItemEnabled(G_externalhdl, 1));
    // The actions start after the fixed items counted by G_actionmenuoffset. If no action is
    // installed, the loop has nothing to check.
    for (int item = G_actionmenuoffset + 1; item <= Count(kScriptsMenuID); ++item)
        EXPECT_FALSE(Enabled(kScriptsMenuID, item));
    EXPECT_TRUE(Enabled(kScriptsMenuID, 1));  // the folder items are no actions

    WindowRef w = Window("photo.jpg");
    kinds.Image(w);
    SelectWindow(w);
    Menueflagssetzen(0);
    EXPECT_TRUE(IsMenuItemEnabled(G_filterhdl, 0));
    EXPECT_TRUE(IsMenuItemEnabled(G_externalhdl, 1));
}

TEST_F(MenuEnabling, TooltipItemText) {
    BuildBar();
    for (SInt32 on : {0, 1}) {
        // Off comes first, then on, in the same bar: the text has to change with the setting on an
        // existing item.
        G_origingParameterPtr->Displayshowtooltips = on;
        Menueflagssetzen(0);
        EXPECT_EQ(Text(kHelpMenuID, 14), Message(on ? 981 : 980));
    }
}

TEST_F(MenuEnabling, TextToolFontCarriesTheCheckMark) {
    BuildBar();
    WindowRef w = Window("photo.jpg");
    Bildrec* image = kinds.Image(w);
    SelectWindow(w);
    Showfontmenu();
    ASSERT_TRUE(G_fontvisible);
    MenuRef fonts = G_fonthiermenuhdl;
    ASSERT_GE(CountMenuItems(fonts), 4);
    SInt16 family = 0;
    // The family is taken from the menu itself, so the test does not depend on which fonts are
    // installed.
    ASSERT_EQ(GetMenuItemFontID(fonts, 4, &family), noErr);
    image->Textschriftindex = family;
    // A mark is put on the wrong font first. The pass has to remove it as well as set the right
    // one.
    CheckMenuItem(fonts, 3, true);
    Menueflagssetzen(0);
    for (int item = 3; item <= CountMenuItems(fonts); ++item) {
        SInt16 f = 0;
        GetMenuItemFontID(fonts, SInt16(item), &f);
        CharParameter mark = 0;
        GetItemMark(fonts, MenuItemIndex(item), &mark);
        // This checks both directions: a font of the chosen family must carry the mark and any
        // other must not.
        EXPECT_EQ(mark == checkMark, f == family) << item;
    }
}

// ---- Window menu

TEST_F(MenuEnabling, WindowMenuWithOneImage) {
    BuildBar();
    Menueflagssetzen(0);
    // Without windows the menu ends at its 24 fixed items. The list adds a separator as item 25,
    // so slot 0 of the list is item 26 and slot n is item 26 + n.
    EXPECT_EQ(Count(kWindowMenuID), 24);
    EXPECT_EQ(List().count, 0);
    for (int item : {1, 3, 5, 6, 7, 8, 9, 10, 11, 13}) EXPECT_FALSE(Enabled(kWindowMenuID, item)) << item;

    WindowRef w = Window("photo.jpg");
    kinds.Image(w);
    SelectWindow(w);
    Menueflagssetzen(0);
    ASSERT_EQ(Count(kWindowMenuID), 26);
    EXPECT_EQ(Text(kWindowMenuID, 25), "-");
    EXPECT_EQ(Text(kWindowMenuID, 26), "photo.jpg");
    EXPECT_EQ(List().count, 1);
    EXPECT_EQ(List().windows[0], w);
    EXPECT_TRUE(Enabled(kWindowMenuID, 1));
    EXPECT_TRUE(Enabled(kWindowMenuID, 3));
    // With a single window listed, the items that need another one stay off. The next test turns
    // several of them on with a second window.
    for (int item : {5, 6, 7, 8, 9, 10, 11, 13}) EXPECT_FALSE(Enabled(kWindowMenuID, item)) << item;
    // The front window's slot carries the check mark.
    EXPECT_EQ(Aktuellesfenster(), 0);
    EXPECT_EQ(Mark(kWindowMenuID, 26), checkMark);

    // The window items are rebuilt on every pass, not added again.
    Menueflagssetzen(0);
    // An appended second list would give 28 items here in place of 26.
    EXPECT_EQ(Count(kWindowMenuID), 26);
}

TEST_F(MenuEnabling, WindowMenuSeparatesKinds) {
    BuildBar();
    WindowRef imageWindow = Window("photo.jpg");
    kinds.Image(imageWindow);
    WindowRef browserWindow = Window("Pictures");
    kinds.Browser(browserWindow);
    SelectWindow(imageWindow);
    Menueflagssetzen(0);
    ASSERT_EQ(Count(kWindowMenuID), 28);
    EXPECT_EQ(Text(kWindowMenuID, 26), "photo.jpg");
    EXPECT_EQ(Text(kWindowMenuID, 27), "-");
    EXPECT_EQ(Text(kWindowMenuID, 28), "Pictures");
    // The separator between the kinds takes a slot of its own, with a null window. This keeps
    // items and slots in step: item 28 is slot 2, the browser.
    ASSERT_EQ(List().count, 3);
    EXPECT_EQ(List().windows[0], imageWindow);
    EXPECT_EQ(List().windows[1], nullptr);
    EXPECT_EQ(List().windows[2], browserWindow);
    for (int item : {1, 3, 5, 11, 13}) EXPECT_TRUE(Enabled(kWindowMenuID, item)) << item;
}

TEST_F(MenuEnabling, CollapsedWindowsCarryTheDiamond) {
    BuildBar();
    WindowRef first = Window("first.jpg");
    kinds.Image(first);
    WindowRef second = Window("second.jpg");
    kinds.Image(second);
    WindowRef third = Window("third.jpg");
    kinds.Image(third);
    SelectWindow(first);
    // The third window is put in the Dock and the first is in front, so that one pass has to show
    // all three states: the check mark, no mark and the diamond.
    ASSERT_EQ(CollapseWindow(third, true), noErr);
    ASSERT_TRUE(IsWindowCollapsed(third));
    Menueflagssetzen(0);
    ASSERT_EQ(List().count, 3);

    EXPECT_EQ(Mark(kWindowMenuID, 26), checkMark);
    EXPECT_EQ(Mark(kWindowMenuID, 27), noMark);
    EXPECT_EQ(Mark(kWindowMenuID, 28), diamondMark);

    // A window brought back from the Dock loses its diamond.
    ASSERT_EQ(CollapseWindow(third, false), noErr);
    SelectWindow(second);
    Menueflagssetzen(0);
    EXPECT_EQ(Mark(kWindowMenuID, 26), noMark);
    EXPECT_EQ(Mark(kWindowMenuID, 27), checkMark);
    EXPECT_EQ(Mark(kWindowMenuID, 28), noMark);

    // When the front window is not listed, no item carries a mark.
    WindowRef other = Window("not listed");
    SelectWindow(other);
    ASSERT_EQ(CollapseWindow(third, true), noErr);
    Menueflagssetzen(0);
    for (int item = 26; item <= 28; ++item) EXPECT_EQ(Mark(kWindowMenuID, item), noMark) << item;
}

TEST_F(MenuEnabling, PaletteItemsFollowTheFrontWindow) {
    BuildBar();
    WindowRef imageWindow = Window("photo.jpg");
    Bildrec* image = kinds.Image(imageWindow);
    WindowRef toolPalette = WindowKinds::Palette();
    windows_.push_back(toolPalette);
    // Just the tool palette is attached to the image. Its item therefore offers the other text,
    // message 65, and the check on item 16 sees the difference.
    image->Werkzeugfenster = toolPalette;
    WindowRef browserWindow = Window("Pictures");
    kinds.Browser(browserWindow);

    SelectWindow(imageWindow);
    Menueflagssetzen(0);
    for (int item = 15; item <= 21; ++item) EXPECT_TRUE(Enabled(kWindowMenuID, item)) << item;
    for (int item = 22; item <= 24; ++item) EXPECT_FALSE(Enabled(kWindowMenuID, item)) << item;
    EXPECT_EQ(Text(kWindowMenuID, 15), Message(61));
    EXPECT_EQ(Text(kWindowMenuID, 16), Message(65));  // the tool palette is shown
    EXPECT_EQ(Text(kWindowMenuID, 21), Message(1097));
    EXPECT_EQ(Text(kWindowMenuID, 22), Message(898));
    // The starting value differs from the expected one, so the comparison fails if the call leaves
    // the variable untouched.
    UInt8 modifiers = 0xFF;
    GetMenuItemModifiers(GetMenuHandle(kWindowMenuID), 18, &modifiers);
    EXPECT_EQ(modifiers, kMenuShiftModifier | kMenuControlModifier);

    // With the browser in front the two groups change places: items 15 to 21 belong to an image
    // and go off, items 22 to 24 belong to a browser and come on. The texts change as well.
    SelectWindow(browserWindow);
    Menueflagssetzen(0);
    for (int item = 15; item <= 21; ++item) EXPECT_FALSE(Enabled(kWindowMenuID, item)) << item;
    for (int item = 22; item <= 24; ++item) EXPECT_TRUE(Enabled(kWindowMenuID, item)) << item;
    EXPECT_EQ(Text(kWindowMenuID, 15), Message(60));
    EXPECT_EQ(Text(kWindowMenuID, 22), Message(902));
    EXPECT_EQ(Text(kWindowMenuID, 23), Message(904));
    EXPECT_EQ(Text(kWindowMenuID, 24), Message(1041));
}

// ---- The window list

class WindowNameMenu : public MenuEnabling {
protected:
    // Returns the texts in menu order, with separators as "-". An empty menu gives an empty
    // vector.
    std::vector<std::string> Items(MenuRef m) {
        std::vector<std::string> texts;
        for (int i = 1; i <= CountMenuItems(m); ++i) {
            Str255 t;
            GetMenuItemText(m, MenuItemIndex(i), t);
            texts.push_back(t.str());
        }
        return texts;
    }
};

TEST_F(WindowNameMenu, KindsInOrderWithSeparators) {
    // The windows are made with the kinds mixed, a layout between two images. The list must group
    // them by kind and keep the order of creation within the images.
    WindowRef one = Window("one.jpg");
    kinds.Image(one);
    WindowRef layout = Window("-draft");
    kinds.Layout(layout);
    WindowRef two = Window("two.jpg");
    kinds.Image(two);
    WindowRef batch = Window("-Batch");
    kinds.Batch(batch);
    WindowRef clip = Window("ignored");
    G_clipboardrec.Clipfenster = clip;

    WindowRef list[kWindowNameListMax] = {};
    // An impossible count, so that a result left unset is noticed.
    SInt16 count = -1;
    MenuRef menu = NewMenu(3001, Str255("Windows"));
    // The last argument asks for a leading separator. It is in the menu but not in the list, so
    // the 9 items stand against 8 slots and slot j is item j + 2.
    Fensternamenmenuebasteln(list, count, menu, true);
    // A leading "-" in a plain title is replaced by "_", as "-" would turn the item into a
    // separator line. The clipboard window appears under its message and not under its own title.
    const std::vector<std::string> expected = {"-", "one.jpg", "two.jpg", "-", "_draft", "-", "_Batch", "-",
                                               Message(38)};
    EXPECT_EQ(Items(menu), expected);
    ASSERT_EQ(count, 8);
    const WindowRef slots[] = {one, two, nullptr, layout, nullptr, batch, nullptr, clip};
    for (int j = 0; j < 8; ++j) EXPECT_EQ(list[j], slots[j]) << j;
    // No window item is a separator line.
    for (int item : {2, 3, 5, 7, 9}) {
        MenuItemAttributes a = 0;
        GetMenuItemAttributes(menu, MenuItemIndex(item), &a);
        EXPECT_EQ(a & kMenuItemAttrSeparator, 0u) << item;
    }

    // Without a menu the list is filled the same way.
    WindowRef again[kWindowNameListMax] = {};
    SInt16 againCount = 0;
    // The filling of the list must not depend on a menu being there. Count and order are compared
    // with the first run.
    Fensternamenmenuebasteln(again, againCount, nullptr, true);
    EXPECT_EQ(againCount, count);
    EXPECT_TRUE(std::equal(again, again + count, list));
    DisposeMenu(menu);
    G_clipboardrec.Clipfenster = nullptr;
}

TEST_F(WindowNameMenu, ImageAndBrowserWindowsAreListedUnderTheirUnicodeTitles) {
    // Titles in another script: the items carry them whole, not the '?'
    // of their Mac Roman form.
    const std::string japanisch = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C.png";
    const std::string griechisch = "\xCE\xB8\xCE\xAC\xCE\xBB\xCE\xB1\xCF\x83\xCF\x83\xCE\xB1";
    // Gives a window a Unicode title on top of its plain one. The string is created here, so it is
    // released here once the title has been set.
    auto Titled = [&](const std::string& utf8) {
        WindowRef w = Window("plain");
        CFStringRef t = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                                CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
        EXPECT_EQ(SetWindowTitleWithCFString(w, t), noErr);
        CFRelease(t);
        return w;
    };
    WindowRef bild = Titled(japanisch);
    kinds.Image(bild);
    // Unlike a byte title, a Unicode title keeps its leading "-". The item must then be guarded
    // against being taken for a separator in another way, which the attribute check below covers.
    WindowRef minus = Titled("-" + japanisch);
    kinds.Image(minus);
    WindowRef browser = Titled(griechisch);
    kinds.Browser(browser);
    // A layout's title in another script too; a byte title's "-" still
    // becomes "_".
    WindowRef layout = Titled("-" + griechisch);
    kinds.Layout(layout);
    WindowRef plain = Window("-draft");
    kinds.Layout(plain);
    WindowRef list[kWindowNameListMax] = {};
    SInt16 count = 0;
    MenuRef menu = NewMenu(3004, Str255("Windows"));
    // Without a leading separator item i is slot i - 1. Two images, a separator, a browser, a
    // separator and two layouts make 7.
    Fensternamenmenuebasteln(list, count, menu, false);
    ASSERT_EQ(count, 7);
    // The two empty strings merely hold the places of the separators, which the loop passes over.
    const std::vector<std::string> expected{japanisch, "-" + japanisch, "", griechisch, "", "-" + griechisch,
                                            "_draft"};
    for (int i = 1; i <= 7; ++i) {
        if (i == 3 || i == 5) continue;  // the separators between the kinds
        CFStringRef text = nullptr;
        ASSERT_EQ(CopyMenuItemTextAsCFString(menu, MenuItemIndex(i), &text), noErr);
        char buffer[512] = {};
        ASSERT_TRUE(CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8));
        CFRelease(text);
        EXPECT_EQ(std::string(buffer), expected[std::size_t(i - 1)]) << i;
        MenuItemAttributes a = 0;
        GetMenuItemAttributes(menu, MenuItemIndex(i), &a);
        EXPECT_EQ(a & kMenuItemAttrSeparator, 0u) << "a title beginning with - is no separator line";
    }
    EXPECT_EQ(list[0], bild);
    EXPECT_EQ(list[1], minus);
    EXPECT_EQ(list[3], browser);
    DisposeMenu(menu);
}

TEST_F(WindowNameMenu, SingleWindowsAndEmptyList) {
    struct Case {
        const char* what;
        bool clipboard, slideshow;
        std::vector<std::string> items;
    };
    // A slide show window is listed when something else is listed too. Alone it gives an empty
    // menu, while the clipboard window is listed even on its own.
    const Case cases[] = {
        {"nothing", false, false, {}},
        {"slide show alone", false, true, {}},
        {"clipboard alone", true, false, {Message(38)}},
        {"clipboard and slide show", true, true, {Message(38), "-", Message(757)}},
    };
    // Both windows exist in all the cases. What the list goes by is whether the global records
    // point to them.
    WindowRef clip = Window("c");
    WindowRef show = Window("s");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G_clipboardrec.Clipfenster = c.clipboard ? clip : nullptr;
        G_slideshowrec.Showfenster = c.slideshow ? show : nullptr;
        WindowRef list[kWindowNameListMax] = {};
        // A leftover count, which has to be overwritten even if nothing is listed.
        SInt16 count = 7;
        MenuRef menu = NewMenu(3002, Str255("Windows"));
        Fensternamenmenuebasteln(list, count, menu, false);
        EXPECT_EQ(Items(menu), c.items);
        // There is no leading separator here, so the count equals the number of items, the
        // separator between the two windows included.
        EXPECT_EQ(count, SInt16(c.items.size()));
        DisposeMenu(menu);
    }
    G_clipboardrec.Clipfenster = nullptr;
    G_slideshowrec.Showfenster = nullptr;
}

TEST_F(WindowNameMenu, ListStopsAtItsCapacity) {
    // The images alone overflow the list, and the browser after them would need a separator and a
    // slot more. Neither may be written.
    for (int i = 0; i < kWindowNameListMax + 5; ++i) kinds.Image(Window(("image " + std::to_string(i)).c_str()));
    WindowRef browserWindow = Window("Pictures");
    kinds.Browser(browserWindow);
    WindowRef list[kWindowNameListMax + 1] = {};
    // One slot is added behind the permitted length and filled with an address that belongs to no
    // window. A single write too many would replace it.
    const WindowRef guard = reinterpret_cast<WindowRef>(&list);
    list[kWindowNameListMax] = guard;
    SInt16 count = 0;
    MenuRef menu = NewMenu(3003, Str255("Windows"));
    Fensternamenmenuebasteln(list, count, menu, true);
    EXPECT_EQ(count, kWindowNameListMax);
    EXPECT_EQ(list[kWindowNameListMax], guard);  // nothing written past the list
    // The menu holds the leading separator and one item per list entry.
    EXPECT_EQ(CountMenuItems(menu), kWindowNameListMax + 1);
    DisposeMenu(menu);
}

}  // namespace
