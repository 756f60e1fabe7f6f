// The browser window's input on real folders: moving the selection like the
// arrow keys, jumping to an entry by typing its name, renaming in place,
// and re-reading the folder when the disk changed.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../scripting/fake_desktop_programs.h"
#include "bridges/PrvTextFields.h"
#include "browser/BrowserClicks.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserKeys.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/InPlaceField.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "shell/ContextMenus.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "shell/LoopCursor.h"

#include "browser/FileCommands.h"
#include "support/settings_state.h"
#include "support/external_tools.h"
#include "prefs/SettingsRecords.h"
#include "platform/ui/Menus.h"
#include "foundation/SmallUtilities.h"
#include "foundation/MenuHelpers.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;
using Indexes = std::vector<SInt32>;

class BrowserInput : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    FileSandbox box_;
    Parameterrec saved_{};
    std::string folder_ = box_.Path("work/folder");
    Browserrec* browser_ = nullptr;

    void SetUp() override {
        pv::ui::driver::Reset();
        PrvInitTextension();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Browsercursordoesloop = 0;
        G_origingParameterPtr->Browsershowfilenames = 1;
        G_origingParameterPtr->Browserrememberfolderposition = 0;
        G_origingParameterPtr->Browserreturnenter = 1;
        G_origingParameterPtr->Browsershortcutmode = 1;
        pv::alerts::AnswerAlertsWith(0);
        FileSandbox::Mkdir(folder_);
    }
    void TearDown() override {
        if (browser_) Forget(browser_);
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    // A browser window on the folder with these files: 5 columns of 100 x 100
    // cells, 3 rows visible, in the browser list.
    Browserrec* Open(const Names& files) {
        for (const std::string& f : files) FileSandbox::Write(folder_ + "/" + f, "x");
        auto* b = new Browserrec;
        const Rect bounds{60, 40, 490, 770};
        b->Browserfenster = NewCWindow(nullptr, &bounds, Str255("folder"), true, documentProc, WindowRef(-1), true, 0);
        b->Ordnervol = FileSandbox::Spec(folder_ + "/x").vRefNum;
        b->Ordnerid = FileSandbox::DirID(folder_);
        b->Zellenbreite = b->Zellenhoehe = 100;
        b->Spalten = 5;
        b->Sichtbarezeilen = 3;
        b->Zeigename = G_origingParameterPtr->Browsershowfilenames;
        Browsercatalog(b->Ordnervol, b->Ordnerid, b, true);
        Browserrec* last = G_anfbrowserptr;
        while (last->Naechstes) last = last->Naechstes;
        last->Naechstes = b;
        browser_ = b;
        return b;
    }
    static void Unlink(Browserrec* b) {
        for (Browserrec* p = G_anfbrowserptr; p && p->Naechstes; p = p->Naechstes)
            if (p->Naechstes == b) {
                p->Naechstes = b->Naechstes;
                break;
            }
    }
    static void Forget(Browserrec*& b) {
        Unlink(b);
        Browserremoveeditfield(b, false);
        if (b->Browserfenster && IsValidWindowPtr(b->Browserfenster)) DisposeWindow(b->Browserfenster);
        Browserlisteloeschen(b->Dateieintraege, b->Eintraganzahl);
        Browsertemploeschen(b);
        delete b;
        b = nullptr;
    }
    static Names Listed(const Browserrec* b) {
        Names out;
        for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) out.push_back(e->Dateiname.str());
        return out;
    }
    static Indexes Selected(const Browserrec* b) {
        Indexes out;
        SInt32 k = 0;
        for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k)
            if (e->Markiert) out.push_back(k);
        return out;
    }
    static Names SelectedNames(const Browserrec* b) {
        Names out;
        for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
            if (e->Markiert) out.push_back(e->Dateiname.str());
        return out;
    }
    static void Select(Browserrec* b, const Indexes& which) {
        SInt32 k = 0;
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k)
            e->Markiert = std::find(which.begin(), which.end(), k) != which.end();
    }
    static Browserdateirec* Named(const Browserrec* b, const std::string& name) {
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
            if (e->Dateiname.str() == name) return e;
        return nullptr;
    }
    static void Key(Browserrec* b, unsigned char ch, UInt8 code = pv::ui::kVKUnknown, bool shift = false) {
        if (code == pv::ui::kVKUnknown) code = pv::ui::KeyCodeForChar(ch);
        EventRecord event{};
        event.what = keyDown;
        event.message = ch | (UInt32(code) << 8);
        Tasteinbrowser(b, SInt16(code), ch, false, shift, false, false, event);
    }
    Names OnDisk() const { return FileSandbox::List(folder_); }
};

// A quick second click on a selected entry opens the selection (asking
// first for more than nine entries); a right click (a Control-click) that
// follows as quickly is no double click and opens nothing.
TEST_F(BrowserInput, OnlyASecondPlainClickOpensTheSelection) {
    Names files;
    for (int i = 0; i < 12; ++i) files.push_back("f" + std::to_string(10 + i) + ".jpg");
    Browserrec* b = Open(files);
    Rect area{};
    SetPortWindowPort(b->Browserfenster);
    Itemrectholen(b, area);
    const Point local{SInt16(area.top + 250), SInt16(area.left + 50)};  // entry 10
    Point global = local;
    LocalToGlobal(&global);
    for (const EventModifiers second : {EventModifiers(0), EventModifiers(controlKey)}) {
        FlushEvents(everyEvent, 0);
        Indexes all;
        for (SInt32 k = 0; k < 12; ++k) all.push_back(k);
        Select(b, all);
        pv::alerts::AnswerAlertsWith(2);  // "Cancel" to "Open 12 items?"
        const UInt64 before = pv::alerts::ReportCount();
        testing::internal::CaptureStderr();
        pv::ui::driver::MouseUp(global);
        pv::ui::driver::MouseDown(global, second);
        pv::ui::driver::MouseUp(global, second);
        EventRecord event{};
        event.what = mouseDown;
        event.where = global;
        SetPortWindowPort(b->Browserfenster);
        Klickinbrowser(b, local, b->Browserfenster, event);
        const std::string err = testing::internal::GetCapturedStderr();
        const bool asked = err.find("Open 12 items?") != std::string::npos || pv::alerts::ReportCount() != before;
        EXPECT_EQ(asked, second == 0) << "second click modifiers " << second << ": " << err;
        pv::alerts::AnswerAlertsWith(0);
    }
}

// "browser redirect double click" hands an opened file to the desktop's
// application for it (xdg-open, here a stand-in), as it does a CAD drawing
// ('Fcad') without the setting; no image window opens for either.
TEST_F(BrowserInput, RedirectedOpeningGoesToTheDesktop) {
    const std::string datei = folder_ + "/Stra\xC3\x9F" "e \xE5\x86\x99.jpg";
    FileSandbox::Write(datei, "x");
    pvtest::FakeDesktopPrograms desktop(box_.Path("work/bin"), {"xdg-open"});
    struct Fall {
        SInt32 umleiten;
        OSType typ;
    };
    int laeufe = 0;
    for (const Fall& f : {Fall{1, FourCC("JPEG")}, Fall{0, FourCC("Fcad")}}) {
        SCOPED_TRACE(f.umleiten);
        G_origingParameterPtr->Browserredirectdoubleclick = f.umleiten;
        const UInt64 vorher = pv::alerts::ReportCount();
        Browserdateioeffnen(FileSandbox::Spec(datei), f.typ);
        ++laeufe;
        for (int i = 0; i < 500 && desktop.Runs("xdg-open") < laeufe; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(desktop.Runs("xdg-open"), laeufe);
        const std::vector<std::string> args = desktop.Args("xdg-open");
        ASSERT_EQ(args.size(), 1u);
        EXPECT_EQ(args[0].rfind("file://", 0), 0u) << args[0];
        EXPECT_NE(args[0].find("Stra%C3%9Fe%20%E5%86%99.jpg"), std::string::npos) << args[0];
        EXPECT_EQ(pv::alerts::ReportCount(), vorher) << "nothing to report";
        EXPECT_TRUE(!G_anfbildptr || !G_anfbildptr->Naechstes) << "no image window";
    }
}

// The GPS mark's speed menu: one item per speed of the speeds text, the
// stored one checked, then an inactive note that the web map does not fly.
TEST_F(BrowserInput, TheGpsSpeedMenuListsTheSpeedsAndSaysTheMapDoesNotFly) {
    Speedlistrec speeds;
    Googleearthspeedarrerzeugen(Str255("0.5 1 2.25"), speeds);
    for (const SInt32 current : {0, 2, 7}) {
        SCOPED_TRACE(current);
        MenuRef menu = pv::browser::Gpsgeschwindigkeitsmenue(speeds, current);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(CountMenuItems(menu), 5);
        std::vector<std::string> texts;
        for (MenuItemIndex i = 1; i <= 5; ++i) {
            Str255 t;
            GetMenuItemText(menu, i, t.data);
            texts.push_back(t.str());
            CharParameter mark = 0;
            GetItemMark(menu, i, &mark);
            EXPECT_EQ(mark != 0, i == current + 1) << i;
            EXPECT_EQ(IsMenuItemEnabled(menu, i) != 0, i <= 3) << i;
        }
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
                  (std::vector<std::string>{"0.50", "1.00", "2.25"}));
        EXPECT_EQ(texts[4].rfind("No effect here: ", 0), 0u) << texts[4];
        Pvdisposemenu(menu);
    }
}

// A click on the GPS mark shows the file's position on the map. In the
// mark's bottom right 8 x 8 pixels it first offers the speeds: the one
// chosen is kept and the position shown; dismissing the menu, or letting
// go on its note, shows nothing and keeps the speed. A kept speed beyond
// the list is brought inside it.
TEST_F(BrowserInput, TheGpsMarkOffersTheSpeedsInItsCorner) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/exiftool"}))
        GTEST_SKIP() << "ImageMagick or exiftool is missing";
    const std::string datei = folder_ + "/place.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x16", "xc:gray", datei}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-GPSLatitude=48.8566",
                                    "-GPSLatitudeRef=N", "-GPSLongitude=2.3522", "-GPSLongitudeRef=E", datei}));
    pvtest::FakeDesktopPrograms desktop(box_.Path("work/bin"), {"xdg-open"});
    G_prefstrptr->str[72].assign("0.5 1.0 2.0");
    G_origingParameterPtr->Browserlastgooglespeed = 5;
    Browserrec* b = Open({});
    Browserdateirec* e = Named(b, "place.jpg");
    ASSERT_NE(e, nullptr);
    e->Hatgps = 1;
    SetPortWindowPort(b->Browserfenster);
    Rect area{};
    Itemrectholen(b, area);
    // Cell 0 is 100 pixels wide: the mark is the 10 x 10 square 3 pixels
    // from the cell's right edge and 2 below its top.
    const Point outside{SInt16(area.top + 2), SInt16(area.left + 87)};
    const Point corner{SInt16(area.top + 8), SInt16(area.left + 93)};
    struct Fall {
        const char* what;
        Point press;
        SInt16 releaseDown, releaseRight;  // from the press, globally
        SInt32 speed;
        int maps;
    };
    const Fall faelle[] = {
        {"a click beside the corner", outside, 0, 0, 2, 1},
        {"the second speed chosen", corner, 18 + 1, 0, 1, 2},
        {"the menu dismissed", corner, 0, -300, 1, 2},
        {"let go on the note", corner, 4 * 18 + 1, 0, 1, 2},
        {"the third speed chosen", corner, 2 * 18 + 1, 0, 2, 3},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        FlushEvents(everyEvent, 0);
        SetPortWindowPort(b->Browserfenster);
        Point global = f.press;
        LocalToGlobal(&global);
        const Point release{SInt16(global.v + f.releaseDown), SInt16(global.h + f.releaseRight)};
        pv::ui::driver::MouseDown(global);
        EventRecord event{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &event));
        if (f.releaseDown || f.releaseRight) pv::ui::driver::MoveMouse(release);
        pv::ui::driver::MouseUp(release);
        Klickinbrowser(b, f.press, b->Browserfenster, event);
        for (int i = 0; i < 500 && desktop.Runs("xdg-open") < f.maps; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(desktop.Runs("xdg-open"), f.maps);
        EXPECT_EQ(G_origingParameterPtr->Browserlastgooglespeed, f.speed);
    }
    const std::vector<std::string> args = desktop.Args("xdg-open");
    ASSERT_FALSE(args.empty());
    EXPECT_NE(args.back().find("48.856600,2.352200"), std::string::npos) << args.back();
}

// The speed menu opens centred under the pointer: away from the screen's
// edges, a release just inside either side of the menu chooses the item
// there, one just beside its left side chooses nothing.
TEST_F(BrowserInput, TheGpsSpeedMenuOpensCentredOnThePointer) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/exiftool"}))
        GTEST_SKIP() << "ImageMagick or exiftool is missing";
    const std::string datei = folder_ + "/place.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x16", "xc:gray", datei}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-GPSLatitude=48.8566",
                                    "-GPSLatitudeRef=N", "-GPSLongitude=2.3522", "-GPSLongitudeRef=E", datei}));
    pvtest::FakeDesktopPrograms desktop(box_.Path("work/bin"), {"xdg-open"});
    G_prefstrptr->str[72].assign("0.5 1.0 2.0");
    Speedlistrec speeds;
    Googleearthspeedarrerzeugen(G_prefstrptr->str[72], speeds);
    MenuRef probe = pv::browser::Gpsgeschwindigkeitsmenue(speeds, 0);
    ASSERT_NE(probe, nullptr);
    CalcMenuSize(probe);
    const SInt16 breite = GetMenuWidth(probe);
    Pvdisposemenu(probe);
    ASSERT_GT(breite, 20);
    Browserrec* b = Open({});
    Browserdateirec* e = Named(b, "place.jpg");
    ASSERT_NE(e, nullptr);
    e->Hatgps = 1;
    // Far from the screen's left edge, so that the menu's place is its own.
    MoveWindow(b->Browserfenster, SInt16(3 * breite + 40), 60, false);
    SetPortWindowPort(b->Browserfenster);
    Rect area{};
    Itemrectholen(b, area);
    const Point corner{SInt16(area.top + 8), SInt16(area.left + 93)};
    struct Fall {
        const char* what;
        SInt16 releaseRight;  // from the press, globally
        bool chosen;
    };
    const Fall faelle[] = {
        {"just inside the left side", SInt16(-breite / 2 + 3), true},
        {"just inside the right side", SInt16(breite - breite / 2 - 3), true},
        {"just beside the left side", SInt16(-breite / 2 - 3), false},
    };
    int maps = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        G_origingParameterPtr->Browserlastgooglespeed = 0;
        FlushEvents(everyEvent, 0);
        SetPortWindowPort(b->Browserfenster);
        Point global = corner;
        LocalToGlobal(&global);
        const Point release{SInt16(global.v + 18 + 1), SInt16(global.h + f.releaseRight)};
        pv::ui::driver::MouseDown(global);
        EventRecord event{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &event));
        pv::ui::driver::MoveMouse(release);
        pv::ui::driver::MouseUp(release);
        Klickinbrowser(b, corner, b->Browserfenster, event);
        if (f.chosen) ++maps;
        for (int i = 0; i < 500 && desktop.Runs("xdg-open") < maps; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(desktop.Runs("xdg-open"), maps);
        EXPECT_EQ(G_origingParameterPtr->Browserlastgooglespeed, f.chosen ? 1 : 0);
    }
}

// A drag from a cell's top left corner selects the entries of the cells its
// frame spans, from the first cell to the one under the mouse.
TEST_F(BrowserInput, ACornerDragSelectsTheCellsItSpans) {
    Names files;
    for (int i = 0; i < 12; ++i) files.push_back("f" + std::to_string(10 + i) + ".jpg");
    Browserrec* b = Open(files);
    Rect area{};
    SetPortWindowPort(b->Browserfenster);
    Itemrectholen(b, area);
    struct Fall {
        SInt16 spalte, zeile;
        Indexes markiert;
    };
    for (const Fall& f : {Fall{2, 1, {0, 1, 2, 5, 6, 7}}, Fall{4, 0, {0, 1, 2, 3, 4}}}) {
        SCOPED_TRACE(f.spalte);
        Select(b, {});
        FlushEvents(everyEvent, 0);
        SetPortWindowPort(b->Browserfenster);
        Point von{SInt16(area.top + 3), SInt16(area.left + 3)};
        Point nach{SInt16(area.top + 100 * f.zeile + 50), SInt16(area.left + 100 * f.spalte + 50)};
        const Point lokal = von;
        LocalToGlobal(&von);
        LocalToGlobal(&nach);
        pv::ui::driver::Drag(von, nach, 0, 3);
        EventRecord event{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &event));
        Klickinbrowser(b, lokal, b->Browserfenster, event);
        EXPECT_EQ(Selected(b), f.markiert);
    }
}

// The arrow keys and Tab on 12 entries in rows of 5: where the selection
// goes from each starting selection, with and without looping and Shift.
TEST_F(BrowserInput, MoveSelectionCases) {
    Names files;
    for (int i = 0; i < 12; ++i) files.push_back("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg");
    Browserrec* b = Open(files);
    ASSERT_EQ(b->Eintraganzahl, 12);
    struct Row {
        const char* what;
        Indexes before;
        SInt32 dx, dy, step;
        bool extend, loop;
        Indexes after;
    };
    const Row rows[] = {
        {"nothing, right", {}, 1, 0, 0, false, false, {0}},
        {"nothing, down", {}, 0, 1, 0, false, false, {0}},
        {"nothing, Tab", {}, 0, 0, 1, false, false, {0}},
        {"nothing, left", {}, -1, 0, 0, false, false, {11}},
        {"nothing, up", {}, 0, -1, 0, false, false, {11}},
        {"nothing, Shift-Tab", {}, 0, 0, -1, false, false, {11}},
        {"first, left, no loop", {0}, -1, 0, 0, false, false, {0}},
        {"last, right, no loop", {11}, 1, 0, 0, false, false, {11}},
        {"first, left, loop", {0}, -1, 0, 0, false, true, {11}},
        {"last, right, loop", {11}, 1, 0, 0, false, true, {0}},
        {"first, Shift-left, loop", {0}, -1, 0, 0, true, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"pair, right", {3, 4}, 1, 0, 0, false, false, {5, 6}},
        {"pair, left", {3, 4}, -1, 0, 0, false, false, {2, 3}},
        {"apart, right", {3, 7}, 1, 0, 0, false, false, {8}},
        {"apart, left", {3, 7}, -1, 0, 0, false, false, {2}},
        {"down a row", {2}, 0, 1, 0, false, false, {7}},
        {"up a row", {7}, 0, -1, 0, false, false, {2}},
        {"down from the last row", {10}, 0, 1, 0, false, false, {10}},
        {"down from the last row, loop", {10}, 0, 1, 0, false, true, {0}},
        {"Shift-right", {4}, 1, 0, 0, true, false, {4, 5}},
        {"Shift-left", {4, 5}, -1, 0, 0, true, false, {3, 4, 5}},
        {"Shift-down", {4}, 0, 1, 0, true, false, {4, 5, 6, 7, 8, 9}},
        {"Tab", {4}, 0, 0, 1, false, false, {5}},
        {"several into the start", {0, 1}, -1, 0, 0, false, false, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        G_origingParameterPtr->Browsercursordoesloop = row.loop ? 1 : 0;
        Select(b, row.before);
        Browsermoveselection(b, row.dx, row.dy, row.step, row.extend);
        EXPECT_EQ(Selected(b), row.after);
    }
    // The keys reach the same moves.
    Select(b, {2});
    Key(b, 0x1F, pv::ui::kVKDownArrow);
    EXPECT_EQ(Selected(b), Indexes{7});
    Key(b, 0x1C, pv::ui::kVKLeftArrow, true);
    EXPECT_EQ(Selected(b), (Indexes{6, 7}));
    Key(b, 27, pv::ui::kVKEscape);
    EXPECT_EQ(Selected(b), Indexes{});
    SInt32 count = -1;
    EXPECT_EQ(Browsergetselectcount(b, count), 12) << "no selection: the number of entries";
    Select(b, {3, 9});
    EXPECT_EQ(Browsergetselectcount(b, count), 3);
    EXPECT_EQ(count, 2);
    Browserauswahlinvertieren(b);
    EXPECT_EQ(Selected(b), (Indexes{0, 1, 2, 4, 5, 6, 7, 8, 10, 11}));
}

// Keys whose command comes with later work say so; an empty folder shortcut
// says it is empty; keys that need a selection do nothing without one.
TEST_F(BrowserInput, KeysTellWhatIsNotThereYet) {
    Browserrec* b = Open({"a.jpg", "b.jpg"});
    for (AliasHandle& a : G_folderptr->Slideshowmovefolder) ASSERT_EQ(a, nullptr);
    struct Row {
        const char* what;
        unsigned char ch;
        UInt8 code;
        bool command, option, selection;
        SInt16 message;      // 0: nothing reported
        const char* names;  // in the message
    };
    const Row rows[] = {
        {"Delete without a selection", 8, pv::ui::kVKDelete, false, false, false, 0, ""},
        // Rating and label keys do their work: a file that cannot hold XMP
        // keeps its rating without a word, its Finder label is set.
        {"rating 3", '3', 0x14, false, false, true, 0, ""},
        {"label 8", '8', 0x1C, false, false, true, 0, ""},
        {"Command-1, no shortcut", '1', 0x12, true, false, true, 216, ""},
        {"Option-Command-5, no history", '5', 0x17, true, true, true, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Select(b, row.selection ? Indexes{0} : Indexes{});
        const UInt64 before = pv::alerts::ReportCount();
        EventRecord event{};
        Tasteinbrowser(b, row.code, row.ch, row.command, false, row.option, false, event);
        if (!row.message) {
            EXPECT_EQ(pv::alerts::ReportCount(), before);
            continue;
        }
        EXPECT_GT(pv::alerts::ReportCount(), before);
        EXPECT_EQ(pv::alerts::LastReport().message, row.message);
        EXPECT_NE(pv::alerts::LastReport().text.find(row.names), std::string::npos) << pv::alerts::LastReport().text;
    }
    EXPECT_EQ(b->Dateieintraege->Bewertung, 0);
    EXPECT_EQ(b->Dateieintraege->Etikett, 2) << "key 8 gives label 2";
}

// Delete asks (alert 534) before the selection goes to the Trash; Option-
// Escape makes the selection's previews (file command 21).
TEST_F(BrowserInput, DeleteAndOptionEscapeReachTheirCommands) {
    Browserrec* b = Open({"a.jpg", "b.jpg"});
    Select(b, Indexes{0});
    EventRecord event{};
    Tasteinbrowser(b, pv::ui::kVKDelete, 8, false, false, false, false, event);
    EXPECT_EQ(pv::alerts::LastReport().alert, 534) << pv::alerts::LastReport().text;
    EXPECT_FALSE(FileSandbox::Exists(folder_ + "/a.jpg"));
    EXPECT_TRUE(FileSandbox::Exists(folder_ + "/b.jpg"));
    Select(b, Indexes{0});
    Tasteinbrowser(b, pv::ui::kVKEscape, 27, false, false, true, false, event);
    EXPECT_EQ(pv::browserfiles::detail::Letzterlauf(), "Jpegsubmenu(21)");
}

// Typing jumps to the first entry not less than the typed text: keys that
// follow within 60 ticks extend the text, a pause starts a new one.
TEST_F(BrowserInput, TypeAheadSelectsByName) {
    Browserrec* b = Open({"aa.jpg", "ab.jpg", "abc.jpg", "b.jpg", "ba.jpg", "zz.jpg"});
    pv::ui::driver::TypeKey('b');
    Key(b, 'a');
    EXPECT_EQ(SelectedNames(b), Names{"ab.jpg"}) << "\"ab\" typed within 60 ticks";

    Key(b, 'a');
    EXPECT_EQ(SelectedNames(b), Names{"aa.jpg"});
    Key(b, 'b');
    EXPECT_EQ(SelectedNames(b), Names{"b.jpg"}) << "after a pause \"b\" alone";

    pv::ui::driver::TypeText("zzzzz");
    Key(b, 'z');
    EXPECT_EQ(SelectedNames(b), Names{"zz.jpg"}) << "longer than the last name: the last entry";

    // The typed text stops growing at 255 characters; the keys after it are
    // taken all the same.
    pv::ui::driver::TypeText(std::string(300, 'a'));
    Key(b, 'a');
    EXPECT_EQ(SelectedNames(b), Names{"ab.jpg"});
    EventRecord left{};
    EXPECT_FALSE(EventAvail(keyDownMask, &left)) << "all typed keys consumed";

    // Return ends the typing and is used up; a command ends it and stays
    // queued for the window.
    pv::ui::driver::TypeKey('b');
    pv::ui::driver::TypeKey(13, 0, pv::ui::kVKReturn);
    Key(b, 'a');
    EXPECT_EQ(SelectedNames(b), Names{"ab.jpg"});
    EXPECT_FALSE(EventAvail(keyDownMask, &left)) << "the Return that ended the typing is used up";
    pv::ui::driver::TypeKey('q', cmdKey);
    Key(b, 'b');
    EXPECT_EQ(SelectedNames(b), Names{"b.jpg"});
    ASSERT_TRUE(EventAvail(keyDownMask, &left)) << "the command stays queued";
    EXPECT_EQ(left.message & charCodeMask, UInt32('q'));
    EXPECT_TRUE(GetNextEvent(keyDownMask, &left));
}

// Renaming in place: the field opens with the base name selected, a change
// of case alone renames the file, and names the file system cannot take as
// one name are refused with the file unchanged.
// The main loop's cursor over the browser: the marquee box at a cell's top
// left, the dividers, and while a name is edited only the field's text cursor.
TEST_F(BrowserInput, CursorOverTheMarqueeBoxTheDividersAndTheNameField) {
    Browserrec* b = Open({"a.jpg", "b.jpg"});
    b->Listebreite = 150;
    SetPortWindowPort(b->Browserfenster);
    Rect items{};
    Itemrectholen(b, items);
    ASSERT_FALSE(EmptyRect(&items));
    const SInt16 dividerInside = Browsermoveoff() != 0 ? -5 : 1;  // the left divider, right of or at the edge
    const auto cursor = [&](SInt32 v, SInt32 h) {
        Point p{SInt16(v), SInt16(h)};
        LocalToGlobal(&p);
        pv::shell::CursorInputs in;
        in.window = b->Browserfenster;
        in.mouse = p;
        bool tracking = true;
        const SInt16 id = pv::shell::ChooseCursor(in, tracking);
        EXPECT_FALSE(tracking);
        SetPortWindowPort(b->Browserfenster);
        return id;
    };
    EXPECT_EQ(cursor(items.top + 3, items.left + 3), 156);
    EXPECT_EQ(cursor(items.top + 9, items.left + 109), 156) << "the second cell's box";
    EXPECT_EQ(cursor(items.top + 11, items.left + 3), 0);
    EXPECT_EQ(cursor(items.top + 50, items.left + 50), 0);
    EXPECT_EQ(cursor(items.top + 50, items.left + dividerInside), 157);

    Browseraddeditfield(b, 0);
    ASSERT_TRUE(b->Edittxnobjekt);
    Rect field{};
    PrvTXNGetViewRect(b->Edittxnobjekt, b->Edittxnframe, field);
    EXPECT_EQ(cursor((field.top + field.bottom) / 2, (field.left + field.right) / 2), 149);
    EXPECT_EQ(cursor(items.top + 3, items.left + 3), 0) << "no marquee while a name is edited";
    EXPECT_EQ(cursor(items.top + 50, items.left + dividerInside), 0);
    Browserremoveeditfield(b, false);
}

// The file commands of a browser on a locked volume offer nothing that
// moves files: neither the move to a folder nor the move to one of the
// move-to folders.
TEST_F(BrowserInput, ALockedVolumeOffersNoMoveItems) {
    Browserrec* b = Open({"a.jpg", "b.jpg"});
    Select(b, {0});
    FileSandbox::Mkdir(box_.Path("work/to"));
    for (SInt32& on : G_origingParameterPtr->Browsercontextarray) on = 1;  // every item offered
    AliasHandle& slot = G_folderptr->Slideshowmovefolder[0];
    const AliasHandle kept = slot;
    slot = nullptr;
    ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(box_.Path("work/to")), slot), noErr);
    const auto items = [&](bool locked) {
        b->Volumegesperrt = locked;
        EventRecord e{};
        e.what = mouseDown;
        e.modifiers = controlKey;
        Rect bounds{};
        GetWindowBounds(b->Browserfenster, kWindowContentRgn, &bounds);
        e.where = Point{SInt16(bounds.top + 5), SInt16(bounds.left + 5)};
        MenuRef menu = nullptr;
        Kontexttabelle a, bt;
        AEDesc auswahl;
        AEInitializeDesc(&auswahl);
        WindowRef window = nullptr;
        Point punkt{};
        Contextmenuhdlerzeugen(menu, a, bt, e, auswahl, window, true, punkt);
        std::vector<SInt16> codes;
        for (SInt16 i = 1; menu && i <= CountMenuItems(menu); ++i) codes.push_back(a.Eintrag(i).code);
        Contextmenuhdlfreigeben(auswahl);
        return codes;
    };
    const auto has = [](const std::vector<SInt16>& codes, SInt16 code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    const std::vector<SInt16> open = items(false);
    EXPECT_TRUE(has(open, 71));
    EXPECT_TRUE(has(open, 184));
    EXPECT_TRUE(has(open, 70));
    const std::vector<SInt16> locked = items(true);
    EXPECT_FALSE(has(locked, 71));
    EXPECT_FALSE(has(locked, 184));
    EXPECT_TRUE(has(locked, 70)) << "copies are still offered";
    EXPECT_TRUE(has(locked, 185)) << "so are aliases in a move-to folder";
    b->Volumegesperrt = false;
    DisposeHandle(reinterpret_cast<Handle>(slot));
    slot = kept;
}

TEST_F(BrowserInput, RenameInPlace) {
    Browserrec* b = Open({"a.jpg", "other.png"});
    const auto type = [&](const char* text) {
        ASSERT_TRUE(b->Edittxnobjekt);
        CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
        PrvTXNSetText(b->Edittxnobjekt, b->Edittxnframe, nullptr, 0, s);
        CFRelease(s);
    };
    Browseraddeditfield(b, 0);
    ASSERT_TRUE(Browsertextfeldvorhanden(b));
    EXPECT_EQ(b->Umbenennenindex, 0);
    EXPECT_TRUE(Browsertextfeldselektion(b)) << "the base name is selected";
    Browserallemarkieren(b);
    EXPECT_EQ(Selected(b), Indexes{}) << "select all takes the field's text, not the entries";

    type("A.jpg");
    Browserremoveeditfield(b, true);
    EXPECT_FALSE(b->Edittxnobjekt);
    EXPECT_EQ(b->Umbenennenindex, -1);
    EXPECT_EQ(OnDisk(), (Names{"A.jpg", "other.png"}));
    EXPECT_TRUE(Named(b, "A.jpg"));

    for (const char* refused : {"../x", "a/b", "..", "."}) {
        SCOPED_TRACE(refused);
        const UInt64 before = pv::alerts::ReportCount();
        Browseraddeditfield(b, 0);
        type(refused);
        Browserremoveeditfield(b, true);
        EXPECT_GT(pv::alerts::ReportCount(), before) << "the user is told";
        EXPECT_EQ(pv::alerts::LastReport().status, bdNamErr);
        EXPECT_EQ(OnDisk(), (Names{"A.jpg", "other.png"}));
        EXPECT_FALSE(std::filesystem::exists(box_.Path("work/x")));
    }

    // A name in use is refused by the file system; Escape closes without renaming.
    Browseraddeditfield(b, 0);
    type("other.png");
    Browserremoveeditfield(b, true);
    EXPECT_EQ(pv::alerts::LastReport().status, dupFNErr);
    Browseraddeditfield(b, 0);
    type("lost.jpg");
    Key(b, 27, pv::ui::kVKEscape);
    EXPECT_EQ(OnDisk(), (Names{"A.jpg", "other.png"}));

    // A colon typed into a name is a colon on disk.
    Browseraddeditfield(b, 0);
    type("10:30.jpg");
    Key(b, 13, pv::ui::kVKReturn);
    EXPECT_EQ(OnDisk(), (Names{"10:30.jpg", "other.png"}));

    // Nothing opens where this window hides the names (whatever the setting
    // for new windows says) or on a locked volume.
    b->Zeigename = 0;
    Browseraddeditfield(b, 0);
    EXPECT_FALSE(b->Edittxnobjekt);
    G_origingParameterPtr->Browsershowfilenames = 0;
    b->Zeigename = 1;
    Browseraddeditfield(b, 0);
    EXPECT_TRUE(b->Edittxnobjekt);
    Browserremoveeditfield(b, false);
    b->Volumegesperrt = true;
    Browseraddeditfield(b, 0);
    EXPECT_FALSE(b->Edittxnobjekt);
}

// A file renamed in place takes its THM and XMP side files along: each
// gets the new stem with its own extension; a side file's name already
// taken is left alone.
TEST_F(BrowserInput, RenameInPlaceCarriesTheSideFiles) {
    Browserrec* b = Open({"IMG_1.CR2", "IMG_1.THM", "IMG_1.xmp", "Trip.xmp"});
    ASSERT_TRUE(Named(b, "IMG_1.CR2"));
    SInt32 index = 0;
    for (Browserdateirec* e = b->Dateieintraege; e && Str255(e->Dateiname).str() != "IMG_1.CR2"; e = e->Naechster)
        ++index;
    Browseraddeditfield(b, index);
    ASSERT_TRUE(b->Edittxnobjekt);
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "Trip.CR2", kCFStringEncodingUTF8);
    PrvTXNSetText(b->Edittxnobjekt, b->Edittxnframe, nullptr, 0, s);
    CFRelease(s);
    Browserremoveeditfield(b, true);
    EXPECT_EQ(OnDisk(), (Names{"IMG_1.xmp", "Trip.CR2", "Trip.THM", "Trip.xmp"}));
}

// A merge refresh keeps the entry records of unchanged files (with their
// selection and preview place), drops the removed and changed ones and
// sorts new files in; F5 reads the folder afresh.
TEST_F(BrowserInput, MergeRefreshKeepsEntryIdentity) {
    Browserrec* b = Open({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    Browserdateirec* kept_b = Named(b, "b.jpg");
    Browserdateirec* kept_c = Named(b, "c.jpg");
    Browserdateirec* changed_d = Named(b, "d.jpg");
    ASSERT_TRUE(kept_b && kept_c && changed_d);
    kept_b->Markiert = 1;
    kept_b->Vorschauoffset = 4096;
    kept_b->Vorschaulaenge = 1234;
    std::filesystem::remove(folder_ + "/a.jpg");
    FileSandbox::Write(folder_ + "/bb.jpg", "x");
    const struct timeval later[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimes((folder_ + "/d.jpg").c_str(), later), 0);

    bool closed = true;
    Refreshbrowser(b, true, false, closed);
    EXPECT_FALSE(closed);
    EXPECT_EQ(Listed(b), (Names{"b.jpg", "bb.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(b->Eintraganzahl, 4);
    EXPECT_EQ(Named(b, "b.jpg"), kept_b);
    EXPECT_EQ(Named(b, "c.jpg"), kept_c);
    EXPECT_TRUE(kept_b->Markiert);
    EXPECT_EQ(kept_b->Vorschaulaenge, 1234);
    EXPECT_NE(Named(b, "d.jpg")->Aenderungsdatum, 0);

    // Checking an unchanged folder keeps the list.
    Refreshbrowser(b, true, true, closed);
    EXPECT_EQ(Named(b, "b.jpg"), kept_b);
    EXPECT_EQ(SelectedNames(b), Names{"b.jpg"});

    // One changed file brings the entry up to date in place.
    FileSandbox::Write(folder_ + "/c.jpg", "longer now");
    FSSpec c = FileSandbox::Spec(folder_ + "/c.jpg");
    Refreshdatei(c);
    EXPECT_EQ(Named(b, "c.jpg"), kept_c);
    EXPECT_EQ(kept_c->Datengroesse, 10u);

    // A new file written by a save joins the list.
    FileSandbox::Write(folder_ + "/e.jpg", "x");
    Refreshdatei(FileSandbox::Spec(folder_ + "/e.jpg"));
    EXPECT_EQ(Listed(b), (Names{"b.jpg", "bb.jpg", "c.jpg", "d.jpg", "e.jpg"}));

    // A search result is never re-read.
    b->Suchergebnisanzeige = true;
    std::filesystem::remove(folder_ + "/e.jpg");
    Refreshbrowser(b, true, false, closed);
    EXPECT_EQ(b->Eintraganzahl, 5);
    b->Suchergebnisanzeige = false;

    Key(b, 0, 0x60);  // F5
    EXPECT_EQ(Listed(b), (Names{"b.jpg", "bb.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(Named(b, "b.jpg")->Vorschaulaenge, 0) << "read afresh";
    EXPECT_EQ(SelectedNames(b), Names{});
}

// The shown folder removed with `rm -r`: the next refresh closes the window
// and says so with message 244; the caller learns it must stop.
TEST_F(BrowserInput, RemovedFolderClosesWindow) {
    Browserrec* b = Open({"a.jpg"});
    WindowRef window = b->Browserfenster;
    ASSERT_EQ(std::system(("rm -r '" + folder_ + "'").c_str()), 0);
    bool closed = false;
    Refreshbrowser(b, true, false, closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(pv::alerts::LastReport().message, 244);
    EXPECT_FALSE(IsValidWindowPtr(window));
    bool listed = false;
    for (Browserrec* p = G_anfbrowserptr->Naechstes; p; p = p->Naechstes) listed = listed || p == b;
    EXPECT_FALSE(listed);
    // The window's closing freed what the window held; the record, made by
    // this test, is the test's to free.
    b->Browserfenster = nullptr;
    Forget(b);
    browser_ = nullptr;
}

}  // namespace
