// The browser's contextual menu: its frame on a browser window (the ending
// items and the view submenu, run through the window server), and the copy
// and move under it, which must never replace a file unasked nor lose the
// original when a copy fails; the names of numbered copies and duplicates.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/BrowserIdle.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "records/BrowserRecords.h"
#include "foundation/Aliases.h"
#include "foundation/Messages.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "browser/ExportSupport.h"
#include "browser/FileCommands.h"
#include "browser/PreviewTasks.h"
#include "browser/BrowserToolbar.h"
#include "shell/BrowserContextCommands.h"
#include "shell/ContextMenuBuild.h"
#include "shell/ContextMenus.h"
#include "shell/EventLoop.h"
#include "records/Globals.h"
#include "support/opened_browsers.h"
#include "support/settings_state.h"

namespace {

using pv::shell::context::Dateikopieren;
using pvtest::FileSandbox;

// The last runs the browser's file commands and export commands noted, as
// "routine(number)".
std::vector<std::string> WorkerCalls() {
    std::vector<std::string> out;
    if (!pv::browserfiles::detail::Letzterlauf().empty()) out.push_back(pv::browserfiles::detail::Letzterlauf());
    // So do the export commands.
    if (!pv::browserexport::detail::Letzterlauf().empty()) out.push_back(pv::browserexport::detail::Letzterlauf());
    return out;
}
bool Called(const std::string& call) {
    for (const std::string& c : WorkerCalls())
        if (c == call) return true;
    return false;
}

class BrowserContextMenu : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        pv::ui::SetScreenSize(1024, 768);
        G_scriptaktiv = true;
        G_ScriptResultStr.clear();
        const Rect bounds{100, 100, 500, 700};
        window_ = NewCWindow(nullptr, &bounds, Str255("Browser"), true, documentProc, WindowRef(-1), true, 0);
        browser_.Browserfenster = window_;
        browser_.Naechstes = nullptr;
        ASSERT_NE(G_anfbrowserptr, nullptr);
        G_anfbrowserptr->Naechstes = &browser_;
    }
    void TearDown() override {
        G_anfbrowserptr->Naechstes = nullptr;
        DisposeWindow(window_);
        G_scriptaktiv = false;
        G_ScriptResultStr.clear();
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
    }
    // A control-click in the browser window choosing the item with the text.
    void Choose(const std::string& text) {
        pv::ui::driver::AnswerNextContextualMenu(text);
        pv::ui::driver::Click(Point{300, 400}, controlKey);
        EventRecord e;
        for (int i = 0; i < 100; ++i)
            if (WaitNextEvent(everyEvent, &e, 0, nullptr) && e.what == mouseDown) {
                pv::shell::DispatchEvent(e);
                break;
            }
    }
    static std::string Text(SInt16 code) {
        Str255 s;
        PVGetIndString(s, kKontexttexte, code);
        return s.str();
    }
    static std::string ProgramString(SInt16 n) {
        Str255 s;
        Stringholen(n, s);
        return s.str();
    }

    Browserrec browser_{};
    WindowRef window_ = nullptr;
};

TEST_F(BrowserContextMenu, EveryBrowserMenuEndsWithItsViewSwitchesAndPreferences) {
    Choose(Text(15));
    EXPECT_EQ(G_origingParameterPtr->Prefslastselection, 27) << "the preferences opened on the browser's page";
    // The view submenu: its first item switches the tool bar.
    const Parameterrec saved = *G_origingParameterPtr;
    Choose(ProgramString(935));
    EXPECT_NE(browser_.Toolbarhoehe, 0) << "the tool bar was switched on";
    *G_origingParameterPtr = saved;
    for (MenuID id : kKontextmenueids) EXPECT_EQ(GetMenuHandle(id), nullptr) << id;
}

// Each item of the file functions submenu is named after the file command
// it runs (a name that promised another change would mislead).
TEST_F(BrowserContextMenu, FileFunctionItemsNameTheCommandTheyRun) {
    struct Case {
        SInt16 item;
        const char* text;  // the item's text
        const char* call;  // what choosing it runs
    };
    const Case cases[] = {
        {2, "Set File Dates from EXIF Date", "Jpegsubmenu(1)"},
        {3, "Set Creation Date from EXIF Date", "Jpegsubmenu(44)"},
        {4, "Set EXIF Date from File Date", "Jpegsubmenu(45)"},
        {8, "Remove Duplicate EXIF Tags\xE2\x80\xA6", "Jpegsubmenu(22)"},
        {10, "Make EXIF Thumbnails Again\xE2\x80\xA6", "Jpegsubmenu(20)"},
        {11, "Remove EXIF Thumbnails\xE2\x80\xA6", "Jpegsubmenu(6)"},
        {14, "Export EXIF as Text\xE2\x80\xA6", "Jpegsubmenu(46)"},
        {24, "File Name into IPTC Caption", "Jpegsubmenu(25)"},
        {27, "IPTC Date into EXIF Dates", "Jpegsubmenu(59)"},
        {29, "Comment into IPTC Caption", "Jpegsubmenu(56)"},
        {31, "Write XMP Sidecar Files", "Jpegsubmenu(61)"},
        {33, "Set JPEG Resolution\xE2\x80\xA6", "Jpegsubmenu(2)"},
        {36, "Remove Metadata\xE2\x80\xA6", "Jpegsubmenu(7)"},
    };
    MenuRef menu = NewMenu(156, Str255(""));
    ASSERT_NE(menu, nullptr);
    pv::shell::context::Dateifunktionenmenue(menu, &browser_);
    ASSERT_EQ(CountMenuItems(menu), 37);
    const Kontexttabelle empty;
    for (const Case& c : cases) {
        Str255 text;
        GetMenuItemText(menu, MenuItemIndex(c.item), text);
        EXPECT_EQ(pv::text::MacRomanToUtf8(text.view()), c.text) << "156/" << c.item;
        pv::browserfiles::detail::Laufmerken("", 0);
        pv::shell::context::Browserauswahlauswerten(&browser_, c.item, 156, empty, empty);
        EXPECT_TRUE(Called(c.call)) << "156/" << c.item << " wanted " << c.call;
    }
    DisposeMenu(menu);
}

// "Search in Texts" of the contextual menu (code 188) opens the text search
// dialog (BrowserContextCommands' dispatch of the menu's codes).
TEST_F(BrowserContextMenu, TheTextSearchItemOpensItsDialog) {
    std::vector<SInt16> gezeigt;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) { gezeigt.push_back(GetDialogID(d)); });
    pv::ui::driver::AnswerNextModal(2);
    Kontexttabelle tabelle;
    tabelle.Setzen(1).code = 188;
    pv::shell::context::Browserauswahlauswerten(&browser_, 1, 512, tabelle, tabelle);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_FALSE(gezeigt.empty());
    EXPECT_EQ(gezeigt.front(), 4054);
}

// The submenus' items reach the browser's routines with the arguments
// their position stands for.
TEST_F(BrowserContextMenu, SubmenuItemsCallTheirRoutines) {
    struct Case {
        SInt16 menu, item;
        const char* call;  // routine(first argument)
    };
    const Case cases[] = {
        {152, 1, "Browsersetlabel(0)"},        {175, 1, "Browsersetrating(0)"},
        {175, 6, "Browsersetrating(5)"},       {154, 1, "Browsercrop(0)"},
        {154, 3, "Browseremailfiles(0)"},      {154, 5, "Export_idvd(1)"},
        {154, 11, "Browserupload(0)"},         {156, 2, "Jpegsubmenu(1)"},
        {156, 7, "Browserrotatejpeg(0)"},      {156, 17, "Addeditgps(0)"},
        {156, 21, "Jpegsubmenu(8)"},           {156, 37, "Jpegsubmenu(58)"},
        {156, 38, "Insertdescriptionintocaption(0)"},
        {158, 1, "Browserrotate(2)"},          {158, 2, "Browserrotate(0)"},
        {158, 3, "Browserrotate(1)"},          {158, 4, "Browserrotate(3)"},
        {158, 5, "Browserrotate(4)"},          {158, 6, "Browserrotatethumbnail(0)"},
        {158, 7, "Browserrotatethumbnail(1)"}, {159, 1, "Jpegsubmenu(10)"},
        {159, 6, "Jpegsubmenu(24)"},
        {176, 1, "Browserdosort(0)"},          {176, 4, "Jpegsubmenu(51)"},
    };
    const Kontexttabelle empty;
    for (const Case& c : cases) {
        pv::browserfiles::detail::Laufmerken("", 0);
        pv::browserexport::detail::Laufmerken("", 0);
        pv::shell::context::Browserauswahlauswerten(&browser_, c.item, c.menu, empty, empty);
        EXPECT_TRUE(Called(c.call)) << c.menu << "/" << c.item << " wanted " << c.call;
    }
    // The view switches the window carries out itself.
    const Parameterrec saved = *G_origingParameterPtr;
    pv::shell::context::Browserauswahlauswerten(&browser_, 1, 170, empty, empty);
    EXPECT_NE(browser_.Toolbarhoehe, 0) << "170/1 switches the tool bar";
    pv::shell::context::Browserauswahlauswerten(&browser_, 3, 170, empty, empty);
    EXPECT_NE(browser_.Previewfenster, nullptr) << "170/3 opens the separate preview window";
    Browserpreviewfensterloeschen(&browser_);
    pv::shell::context::Browserauswahlauswerten(&browser_, 7, 170, empty, empty);
    EXPECT_NE(browser_.Previewfenster, nullptr) << "170/7 opens the preview window full-screen";
    Browserpreviewfensterloeschen(&browser_);
    pv::shell::context::Browserauswahlauswerten(&browser_, 6, 170, empty, empty);
    EXPECT_EQ(browser_.Drophoehe, 100) << "170/6 shows the drop area";
    pv::shell::context::Browserauswahlauswerten(&browser_, 5, 170, empty, empty);
    EXPECT_NE(browser_.Iptcfenster, nullptr) << "170/5 opens the IPTC panel";
    pv::shell::context::Browserauswahlauswerten(&browser_, 5, 170, empty, empty);
    EXPECT_EQ(browser_.Iptcfenster, nullptr) << "and closes it again";
    *G_origingParameterPtr = saved;
}

class ContextCopy : public ::testing::Test {
protected:
    FileSandbox box_;
    std::string from_ = box_.Path("work/from"), to_ = box_.Path("work/to");
    void SetUp() override {
        FileSandbox::Mkdir(from_);
        FileSandbox::Mkdir(to_);
    }
    OSErr Copy(const std::string& name, bool move, bool replace, const std::string& as = "") {
        const FSSpec source = FileSandbox::Spec(from_ + "/" + name);
        return Dateikopieren(source, source.vRefNum, FileSandbox::DirID(to_), Str255(as.empty() ? name : as), move,
                             replace);
    }
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> hidden;
        for (const std::string& n : FileSandbox::List(to_))
            if (n.rfind(".pv-copy", 0) == 0) hidden.push_back(n);
        return hidden;
    }
};

TEST_F(ContextCopy, CopiesAndMovesNeverReplaceUnaskedNorLoseTheOriginal) {
    FileSandbox::Write(from_ + "/a.jpg", "new bytes");
    FileSandbox::Write(to_ + "/a.jpg", "old bytes");
    // Not asked to replace: the target stays as it was.
    EXPECT_EQ(Copy("a.jpg", false, false), dupFNErr);
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), "old bytes");
    // Asked: replaced whole, the original kept.
    EXPECT_EQ(Copy("a.jpg", false, true), noErr);
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), "new bytes");
    EXPECT_EQ(FileSandbox::Read(from_ + "/a.jpg"), "new bytes");
    // A move takes the file away from its folder.
    FileSandbox::Write(from_ + "/b.png", "moved");
    EXPECT_EQ(Copy("b.png", true, false), noErr);
    EXPECT_FALSE(FileSandbox::Exists(from_ + "/b.png"));
    EXPECT_EQ(FileSandbox::Read(to_ + "/b.png"), "moved");
    // A folder is copied whole and never replaced.
    FileSandbox::Mkdir(from_ + "/dir/sub");
    FileSandbox::Write(from_ + "/dir/sub/c.txt", "c");
    EXPECT_EQ(Copy("dir", false, false), noErr);
    EXPECT_EQ(FileSandbox::Read(to_ + "/dir/sub/c.txt"), "c");
    EXPECT_EQ(Copy("dir", false, true), dupFNErr);
    // Names Linux allows that Mac Roman cannot hold, and long ones.
    const std::string odd = "\xE6\x97\xA5\xE6\x9C\xAC " + std::string(120, 'x') + ".jpg";
    FileSandbox::Write(from_ + "/" + odd, "odd");
    EXPECT_EQ(Dateikopieren(FileSandbox::Spec(from_ + "/" + odd), FileSandbox::Spec(from_).vRefNum,
                            FileSandbox::DirID(to_), Str255(FileSandbox::Spec(from_ + "/" + odd).name), false, false),
              noErr);
    EXPECT_TRUE(FileSandbox::Exists(to_ + "/" + odd));
    EXPECT_TRUE(Leftovers().empty());
    // Plain files copied and moved need no sidecar, and get none.
    for (const std::string& n : FileSandbox::List(to_)) EXPECT_NE(n.rfind("._", 0), 0u) << n;
}

TEST_F(ContextCopy, AFailedCopyLeavesTheOriginalAndNoHalfCopy) {
    FileSandbox::Write(from_ + "/a.jpg", "keep me");
    // The target folder went away after it was chosen.
    const std::string gone = box_.Path("work/gone");
    FileSandbox::Mkdir(gone);
    const SInt32 goneID = FileSandbox::DirID(gone);
    std::filesystem::remove(gone);
    const FSSpec source = FileSandbox::Spec(from_ + "/a.jpg");
    EXPECT_NE(Dateikopieren(source, source.vRefNum, goneID, Str255("a.jpg"), true, false), noErr);
    EXPECT_EQ(FileSandbox::Read(from_ + "/a.jpg"), "keep me");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ContextCopy, ACopyIntoAReadOnlyFolderFailsWhole) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    FileSandbox::Write(from_ + "/a.jpg", "keep me");
    FileSandbox::Write(to_ + "/a.jpg", "old");
    chmod(to_.c_str(), 0555);
    EXPECT_NE(Copy("a.jpg", false, true), noErr);
    EXPECT_NE(Copy("a.jpg", true, true), noErr);
    chmod(to_.c_str(), 0755);
    EXPECT_EQ(FileSandbox::Read(from_ + "/a.jpg"), "keep me");
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), "old");
    EXPECT_TRUE(Leftovers().empty());
}

// Aliases are symbolic links to the original: beside the entry with the
// word for an alias (numbered when that name is taken) or in a folder,
// never over an existing item.
TEST_F(ContextCopy, AliasesAreSymbolicLinksToTheirOriginals) {
    using pv::shell::context::Aliasdateierzeugen;
    FileSandbox::Write(from_ + "/pic.jpg", "picture");
    Str255 word;
    Stringholen(1003, word);
    const FSSpec entry = FileSandbox::Spec(from_ + "/pic.jpg");
    FSSpec made{};
    ASSERT_EQ(Aliasdateierzeugen(entry, true, 0, 0, &made), noErr);
    const std::string alias = from_ + "/pic.jpg " + word.str();
    ASSERT_TRUE(std::filesystem::is_symlink(alias));
    EXPECT_EQ(std::filesystem::read_symlink(alias), std::filesystem::path(from_ + "/pic.jpg"));
    EXPECT_EQ(FileSandbox::Read(alias), "picture");
    EXPECT_EQ(Str255(made.name).str(), "pic.jpg " + word.str());
    ASSERT_EQ(Aliasdateierzeugen(entry, true, 0, 0), noErr);
    EXPECT_TRUE(std::filesystem::is_symlink(from_ + "/pic.jpg " + word.str() + " 2"));
    EXPECT_FALSE(FileSandbox::Exists(from_ + "/._pic.jpg " + word.str())) << "no sidecar";
    // Into a folder: never over an existing item.
    FileSandbox::Write(to_ + "/pic.jpg " + word.str(), "someone else's");
    ASSERT_EQ(Aliasdateierzeugen(entry, false, entry.vRefNum, FileSandbox::DirID(to_)), noErr);
    EXPECT_EQ(FileSandbox::Read(to_ + "/pic.jpg " + word.str()), "someone else's");
    EXPECT_TRUE(std::filesystem::is_symlink(to_ + "/pic.jpg " + word.str() + " 2"));
    EXPECT_EQ(FileSandbox::Read(from_ + "/pic.jpg"), "picture");
    EXPECT_NE(Aliasdateierzeugen(FileSandbox::Spec(from_ + "/missing.jpg"), true, 0, 0), noErr);
}

// The count of numbered copies is held to 2 to 1000 as typed.
TEST_F(BrowserContextMenu, TheCopyCountStaysBetweenTwoAndAThousand) {
    SInt32& count = G_origingParameterPtr->Browsercopycount;
    const SInt32 saved = count;
    struct Case {
        SInt32 before;
        const char* typed;
        SInt32 after;
    };
    const Case cases[] = {{5, "1", 2}, {5, "5000", 1000}, {0, "3", 3}, {7000, "12", 12}};
    for (const Case& c : cases) {
        count = c.before;
        pv::ui::driver::TypeText(c.typed);
        pv::ui::driver::TypeKey('\r');
        EXPECT_TRUE(pv::shell::context::Kopienanzahlfragen()) << c.typed;
        EXPECT_EQ(count, c.after) << c.typed;
    }
    count = 7000;
    pv::ui::driver::TypeKey(0x1B);  // Escape cancels; the count is still held in range
    EXPECT_FALSE(pv::shell::context::Kopienanzahlfragen());
    EXPECT_EQ(count, 1000);
    count = saved;
}

// Numbered duplicates whose first name is the selected file's own skip
// it: the file stays the one it was (its other hard link still shares it),
// and the series goes on beside it.
TEST_F(ContextCopy, ANumberedSeriesLeavesTheFileItsFirstNameIsAlone) {
    const pvtest::KeptSettings kept;  // the browser's closing stores its place and folder view
    FileSandbox::Write(from_ + "/x001.jpg", "picture bytes");
    FileSandbox::Mkdir(box_.Path("work/kept"));
    ASSERT_EQ(link((from_ + "/x001.jpg").c_str(), box_.Path("work/kept/link.jpg").c_str()), 0);
    struct stat vorher {};
    ASSERT_EQ(stat((from_ + "/x001.jpg").c_str(), &vorher), 0);
    FSSpec ordner = FileSandbox::Spec(from_);
    ordner.parID = FileSandbox::DirID(from_);
    Browserrec* browser = nullptr;
    ASSERT_TRUE(Neuerbrowser(browser, ordner));
    for (int i = 0; i < 20; ++i) Idlebrowser();
    Browserallemarkieren(browser);
    pv::ui::driver::TypeText("2");
    pv::ui::driver::TypeKey('\r');
    pv::ui::driver::AnswerNextFileDialog((from_ + "/x.jpg").c_str());
    Kontexttabelle tabelle;
    tabelle.Setzen(1).code = 172;
    pv::shell::context::Browserauswahlauswerten(browser, 1, 512, tabelle, tabelle);
    pvtest::CloseOpenedBrowsers();
    pv::ui::driver::Reset();  // nothing of the browser's input is left for the next test
    EXPECT_EQ(FileSandbox::Read(from_ + "/x002.jpg"), "picture bytes");
    struct stat nachher {};
    ASSERT_EQ(stat((from_ + "/x001.jpg").c_str(), &nachher), 0);
    EXPECT_EQ(nachher.st_ino, vorher.st_ino) << "the file was replaced by a copy of itself";
    EXPECT_EQ(nachher.st_nlink, 2u);
}

TEST(ContextCopyNames, NumberedCopiesAndDuplicates) {
    using pv::shell::context::Duplikatname;
    using pv::shell::context::Nummeriertername;
    struct Case {
        const char* name;
        SInt32 i;
        const char* numbered;
    };
    const Case cases[] = {
        {"holiday.jpg", 1, "holiday001.jpg"}, {"holiday.jpg", 3, "holiday003.jpg"},
        {"a.b.tif", 42, "a.b042.tif"},        {"noext", 7, "noext007"},
        {"x.png", 999, "x999.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(Nummeriertername(Str255(c.name), c.i).str(), c.numbered) << c.name;
    EXPECT_EQ(Duplikatname(Str255("a.jpg"), Str255("copy"), 1).str(), "a copy.jpg");
    EXPECT_EQ(Duplikatname(Str255("a.jpg"), Str255("copy"), 2).str(), "a copy 2.jpg");
    EXPECT_EQ(Duplikatname(Str255("folder"), Str255("copy"), 3).str(), "folder copy 3");
    // Long names keep their whole text.
    const std::string lang = std::string(200, 'y') + ".tif";
    EXPECT_EQ(Nummeriertername(lang, 12), std::string(200, 'y') + "012.tif");
}

// A duplicate in place takes the entry's whole name from the disk, of any
// script and length: "<base> <word>[ <n>].<ext>" beside it, the next number
// when that name is taken, the original untouched.
TEST_F(ContextCopy, DuplicatesInPlaceKeepTheWholeName) {
    using pv::shell::context::Duplikatanlegen;
    Str255 wort;
    Stringholen(920, wort);
    const std::string w = " " + pv::text::MacRomanToUtf8(wort.view());
    const std::string basis = "\xE5\x86\x99\xE7\x9C\x9F " + std::string(90, 'z');
    FileSandbox::Write(from_ + "/" + basis + ".jpg", "picture");
    FileSandbox::Write(from_ + "/.profile", "dot");
    const struct {
        std::string entry, made;
    } cases[] = {
        {basis + ".jpg", basis + w + ".jpg"},
        {basis + ".jpg", basis + w + " 2.jpg"},
        {".profile", w + ".profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        std::string made;
        ASSERT_EQ(Duplikatanlegen(FileSandbox::Spec(from_ + "/" + c.entry), &made), noErr);
        EXPECT_EQ(made, from_ + "/" + c.made);
        EXPECT_EQ(FileSandbox::Read(from_ + "/" + c.made), FileSandbox::Read(from_ + "/" + c.entry));
    }
    EXPECT_EQ(FileSandbox::List(from_).size(), 5u) << testing::PrintToString(FileSandbox::List(from_));
}

// Letters typed into a real browser window reach its type-to-select through
// the main loop: the first entry whose name begins with them is selected.
TEST(BrowserTypeToSelect, LettersTypedInTheWindowSelectByName) {
    pv::ui::driver::Reset();
    pv::ui::SetScreenSize(1440, 900);
    const Parameterrec saved = *G_origingParameterPtr;
    G_origingParameterPtr->Browserrememberfolderposition = 0;
    G_origingParameterPtr->Browsershowfilenames = 1;
    FileSandbox box;
    const std::string dir = box.Path("work/typed");
    FileSandbox::Mkdir(dir);
    // Sizes that put the names in reverse order when sorted by size.
    FileSandbox::Write(dir + "/apple.jpg", "xxxx");
    FileSandbox::Write(dir + "/banana.jpg", "xxx");
    FileSandbox::Write(dir + "/blue.jpg", "xx");
    FileSandbox::Write(dir + "/cherry.jpg", "x");
    FSSpec folder = FileSandbox::Spec(dir);
    folder.parID = FileSandbox::DirID(dir);
    Browserrec* b = nullptr;
    ASSERT_TRUE(Neuerbrowser(b, folder));
    ASSERT_NE(b, nullptr);
    const auto selected = [b] {
        std::vector<std::string> out;
        for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
            if (e->Markiert) out.push_back(e->Dateiname.str());
        return out;
    };
    const auto type = [](const char* text) {
        pv::ui::driver::TypeText(text);
        EventRecord e;
        for (int i = 0; i < 100; ++i)
            if (WaitNextEvent(keyDownMask, &e, 0, nullptr)) {
                pv::shell::DispatchEvent(e);
                break;
            }
    };
    type("bl");
    EXPECT_EQ(selected(), std::vector<std::string>{"blue.jpg"});
    type("c");
    EXPECT_EQ(selected(), std::vector<std::string>{"cherry.jpg"});
    // Sorted by size the names still decide.
    b->Sortierart = 4;
    Browserneusortieren(b);
    ASSERT_EQ(b->Dateieintraege->Dateiname.str(), "cherry.jpg");
    type("b");
    EXPECT_EQ(selected(), std::vector<std::string>{"banana.jpg"});
    type("d");
    EXPECT_EQ(selected(), std::vector<std::string>{"cherry.jpg"}) << "past every name: the greatest";
    // A Return typed right after the letters ends the typing and is used up
    // by it (no rename field opens); a command typed then stays queued for
    // the window.
    G_origingParameterPtr->Browserreturnenter = 1;
    pv::ui::driver::TypeText("ap");
    pv::ui::driver::TypeKey('\r');
    type("");
    EXPECT_EQ(selected(), std::vector<std::string>{"apple.jpg"});
    EventRecord next{};
    EXPECT_FALSE(EventAvail(keyDownMask, &next)) << "the Return is used up";
    EXPECT_EQ(b->Edittxnobjekt, nullptr);
    pv::ui::driver::TypeText("b");
    pv::ui::driver::TypeKey('i', cmdKey);
    type("");
    EXPECT_EQ(selected(), std::vector<std::string>{"banana.jpg"});
    ASSERT_TRUE(EventAvail(keyDownMask, &next)) << "the command is still queued";
    EXPECT_EQ(next.message & charCodeMask, UInt32('i'));
    FlushEvents(everyEvent, 0);
    Browserfensterschliessen(b->Browserfenster);
    pv::browser::Alletasksbeenden(600);
    *G_origingParameterPtr = saved;
    pv::ui::driver::Reset();
}

}  // namespace
