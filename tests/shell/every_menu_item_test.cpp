// Every item of every menu, chosen with the test driver on a small image in
// front, must do something a person can see: change the image, its window,
// the windows, the settings or the clipboard, open a dialog, or show an
// alert (the commands whose work is not built yet say so). Nothing chosen
// from a menu may be a silent no-op.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/NotAvailable.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "platform/ui/detail/MenuRecords.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserSettings.h"
#include "shell/CoreEvents.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MenuEnabling.h"
#include "shell/MouseDown.h"
#include "shell/MoreMenuCommands.h"
#include "shell/UpdateCheck.h"
#include "support/menu_tests.h"
#include "support/external_tools.h"
#include "support/opened_browsers.h"
#include "support/image_windows.h"
#include "support/window_list.h"
#include "shell/WindowClosing.h"
#include "shell/EventLoop.h"
#include "shell/ContextMenus.h"
#include "records/BrowserRecords.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserIdle.h"
#include "records/Bildrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "support/settings_state.h"
#include "metadata/KeywordPalette.h"
#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/NewImage.h"

namespace {

constexpr SInt32 kWidth = 6, kHeight = 4;

UInt64 Fnv(const void* data, std::size_t size, UInt64 h = 1469598103934665603ull) {
    const auto* p = static_cast<const UInt8*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// What a person could notice of the program's state.
struct Seen {
    UInt64 image = 0;     // the image record and its pixels
    UInt64 settings = 0;  // the settings record
    std::vector<std::pair<WindowRef, UInt64>> windows;  // visible ones with their bounds
    ScrapRef scrap = nullptr;
    UInt32 flavours = 0;
    bool operator==(const Seen&) const = default;
};

// The commands that drive disc programs of another system: the only ones
// that may answer "not available".
bool MacOnly(const std::string& befehl) {
    for (const char* name : {"Export to Disc Burning", "Export Disc Label", "Export to DVD", "Disc Label"})
        if (befehl == name) return true;
    return false;
}

SInt32 g_quitEvents = 0;
SInt32 g_desktopOpens = 0;  // web pages, documents and folders handed to the desktop
OSErr CountQuit(const AppleEvent*, AppleEvent*, SRefCon) {
    ++g_quitEvents;
    return noErr;
}

class EveryMenuItem : public ::testing::Test {
protected:
    // The screen is composited only when something reads it (as in a
    // conversion from the command line): nothing here judges its pixels, and
    // the open menus were drawn again at every step of every choice. The
    // end of the test paints what is left and turns painting on again.
    void SetUp() override {
        pv::ui::SetScreenPainting(false);
        // What the browser's commands may keep: the long strings, the
        // dialog positions and the remembered folder views.
        savedStrings_ = *G_prefstrptr;
        savedPositions_ = *G_dialogposptr;
        savedFolderViews_.assign(G_folderposptr, G_folderposptr + kFolderpositionMax);
        savedFolderViewCount_ = G_folderposanz;
        Begin();
    }
    void TearDown() override {
        End();
        *G_prefstrptr = savedStrings_;
        *G_dialogposptr = savedPositions_;
        std::copy(savedFolderViews_.begin(), savedFolderViews_.end(), G_folderposptr);
        G_folderposanz = savedFolderViewCount_;
        pv::ui::SetScreenPainting(true);
    }

    // The window server, the menus and the image as a test begins, and
    // everything given back as it ends.
    void Begin() {
        pvtest::Menuetestbeginnen(1440, 900);
        pv::ui::SetSleepDisabled(true);
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Showallmenuitems = allItems_;
        p.Undomode = 1;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Editshowpicturetools = 0;
        p.Displayfixedtoolwindows = 0;
        G_dialoganz = 0;
        G_scriptaktiv = false;
        pv::alerts::AnswerAlertsWith(0);
        AEInstallEventHandler(kCoreEventClass, kAEShowPreferences, NewAEEventHandlerUPP(PrefEventAusfuehren), 0,
                              false);
        AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, NewAEEventHandlerUPP(CountQuit), 0, false);
        // What goes to the desktop is counted, not started; the version check
        // asks a port where nothing answers instead of the network.
        pv::shell::detail::SetDesktopOpener([](const std::string&, const std::string&) {
            ++g_desktopOpens;
            return OSErr(noErr);
        });
        pv::shell::detail::SetVersionTextAddress("https://127.0.0.1:9/pvstandard_ub.txt");
        // The slide show search looks in an empty folder of its own, not
        // through the whole file system.
        p.Slideshowfindkind = 1;
        std::swap(findFolder_, G_folderptr->Slideshowfindfolder);
        pvtest::FileSandbox::Mkdir(sandbox_.Path("find"));
        const FSSpec suchordner = pvtest::FileSandbox::Spec(sandbox_.Path("find"));
        ASSERT_EQ(Newaliasfuerordner(suchordner, G_folderptr->Slideshowfindfolder), noErr);
        // The Window menu's window list, as a started program has it.
        windowListBefore_ = G_utilfensterhdl;
        ASSERT_TRUE(pv::shell::AllocateWindowList());
        ASSERT_TRUE(Menueaufbauen(true));
        image_ = Open();
        if (withBrowser_) OpenBrowser();
        fresh_ = Look();
    }
    // A browser in front on a folder of two pictures and a subfolder, all
    // of it selected but the last entry (so that Select All has work).
    void OpenBrowser() {
        const std::string ordner = sandbox_.Path("folder");
        std::filesystem::remove_all(ordner);
        pvtest::FileSandbox::Mkdir(ordner);
        pvtest::FileSandbox::Mkdir(ordner + "/inner");
        // Pictures large enough for every file command (the lossless turn
        // leaves files under 1 KB alone).
        for (const char* name : {"photo.jpg", "gray.jpg"})
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "200x120", "gradient:red-blue", "-quality", "95",
                                            ordner + "/" + name}));
        // A window of a usable size with its folder list, tool bar and big
        // preview, and every command of its contextual menu switched on.
        Parameterrec& p = *G_origingParameterPtr;
        p.Browserwidth1 = 200;
        p.Browsershowtools = 1;
        p.Browsershowfooter = 1;
        p.Browsershowdroparea = 1;
        p.Browserthumbwidth = p.Browserthumbheight = 100;
        p.Browserthumbfontsize = 9;
        p.Browsershowfilenames = 1;
        p.Browserthumbxcount = 4;
        p.Browserthumbycount = 3;
        p.Browserpos = Point{0, 0};
        p.Browsersize = Point{0, 0};
        p.Displayverifywindowbounds = 1;
        for (SInt32& an : p.Browsercontextarray) an = 1;
        // Previews are made while the command runs (not by the background
        // tasks), so that the files show what Make Previews did.
        p.Browserusethreads = 0;
        FSSpec spec = pvtest::FileSandbox::Spec(ordner);
        spec.parID = pvtest::FileSandbox::DirID(ordner);
        browser_ = nullptr;
        ASSERT_TRUE(Neuerbrowser(browser_, spec));
        for (int i = 0; i < 20; ++i) Idlebrowser();
        Browserallemarkieren(browser_);
        SInt32 letzter = -1;
        for (const Browserdateirec* e = browser_->Dateieintraege; e; e = e->Naechster) ++letzter;
        if (letzter > 0) Browsereintragabwaehlen(browser_, letzter);
    }
    void End() {
        // A show that a choice started ends with its windows and list.
        Slideshowschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        if (G_folderptr->Slideshowfindfolder) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Slideshowfindfolder));
        G_folderptr->Slideshowfindfolder = findFolder_;
        findFolder_ = nullptr;
        pvtest::CloseOpenedBrowsers();
        browser_ = nullptr;
        CloseAll();
        pv::shell::detail::SetDesktopOpener(nullptr);
        pv::shell::detail::SetVersionTextAddress("");
        AERemoveEventHandler(kCoreEventClass, kAEShowPreferences, PrefEventAusfuehren, false);
        AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, CountQuit, false);
        *G_origingParameterPtr = saved_;
        pvtest::FreeWindowListMadeSince(windowListBefore_);
        G_utilfensterhdl = windowListBefore_;
        pvtest::Menuetestbeenden();
    }

    static void CloseAll() {
        pvtest::Bilderschliessen();
        // The windows the program keeps one of close through it, so that
        // their records do not point at disposed windows.
        Clipboardfensterschliessen();
        Listefensterloeschen();
        if (G_keywordwindowrec.Keywordfenster) Keywordwindowshowhide();
        pvtest::Andereschliessen();
        while (WindowRef w = FrontWindow()) DisposeWindow(w);
    }

    static Bildrec* Open() {
        return pvtest::Kleinesbildoeffnen(kWidth, kHeight, [](SInt32 x, SInt32 y, UInt8* px) {
            px[0] = 0xFF;
            px[1] = UInt8(20 * x + 5);
            px[2] = UInt8(30 * y + 7);
            px[3] = 99;
        });
    }

    Seen Look() const {
        Seen s;
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
            s.image = Fnv(b, sizeof(Bildrec), s.image);
            if (b->Bildgworld) {
                pv::bridges::GWorldLock lock(b->Bildgworld);
                s.image = Fnv(PrvGetBaseAddr(b->Bildgworld),
                              std::size_t(PrvGetRowBytes(b->Bildgworld)) * std::size_t(b->Bildhoehe), s.image);
            }
        }
        s.settings = Fnv(G_origingParameterPtr, sizeof(Parameterrec));
        for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
            Rect r{};
            GetWindowBounds(w, kWindowStructureRgn, &r);
            s.windows.emplace_back(IsWindowVisible(w) ? w : nullptr, Fnv(&r, sizeof r));
        }
        GetCurrentScrap(&s.scrap);
        GetScrapFlavorCount(s.scrap, &s.flavours);
        // The browsers' panes and selection, and the files of their folder.
        for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
            const SInt32 teile[] = {b->Toolbarhoehe, b->Previewbreite, b->Drophoehe, b->Statuszeilen,
                                    b->Iptcfenster != nullptr, b->Previewfenster != nullptr, b->Spalten,
                                    b->Ordnerid};
            s.image = Fnv(teile, sizeof teile, s.image);
            for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) {
                const SInt64 werte[] = {e->Markiert, e->Etikett, e->Bewertung, e->Gesperrt, e->Aenderungsdatum,
                                        SInt64(e->Datengroesse)};
                s.image = Fnv(werte, sizeof werte, s.image);
            }
        }
        if (withBrowser_) {
            for (const auto& f : std::filesystem::recursive_directory_iterator(sandbox_.Path("folder"))) {
                const std::string n = f.path().string();
                s.image = Fnv(n.data(), n.size(), s.image);
                std::error_code ec;
                const auto t = std::filesystem::last_write_time(f.path(), ec).time_since_epoch().count();
                const auto groesse = f.is_regular_file() ? std::filesystem::file_size(f.path(), ec) : 0;
                s.image = Fnv(&t, sizeof t, s.image);
                s.image = Fnv(&groesse, sizeof groesse, s.image);
                struct stat st{};
                if (stat(n.c_str(), &st) == 0) s.image = Fnv(&st.st_mode, sizeof st.st_mode, s.image);
                // The contents too: commands that keep a file's dates (a
                // lossless turn) change only its bytes.
                if (f.is_regular_file()) {
                    std::ifstream ein(f.path(), std::ios::binary);
                    const std::string inhalt{std::istreambuf_iterator<char>(ein), {}};
                    s.image = Fnv(inhalt.data(), inhalt.size(), s.image);
                }
            }
        }
        return s;
    }

    // Chooses the item as a person does (the mouse-down handed to the
    // dispatch) and serves the events that the choice posted to the program
    // itself. True when something answered; `what` says what.
    bool ChooseAndWatch(SInt16 menu, SInt16 item, std::string& what) {
        const Seen before = Look();
        const SInt32 quitsBefore = g_quitEvents;
        const SInt32 opensBefore = g_desktopOpens;
        const unsigned long windowsBefore = pv::ui::driver::WindowsMade();
        pv::notavailable::ClearTold();
        ::testing::internal::CaptureStderr();
        bool chosen = false;
        if (pv::ui::driver::ChooseMenuItem(menu, item) == noErr) {
            EventRecord e;
            for (int i = 0; i < 100; ++i) {
                if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
                if (e.what == kHighLevelEvent) {
                    AEProcessAppleEvent(&e);
                    continue;
                }
                if (e.what != mouseDown) continue;
                WindowRef w = nullptr;
                Mausklickauswerten(e, FindWindow(e.where, &w), w);
                chosen = true;
                break;
            }
            for (int i = 0; i < 4; ++i) {
                EventRecord h;
                if (GetNextEvent(highLevelEventMask, &h) && h.what == kHighLevelEvent) AEProcessAppleEvent(&h);
            }
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (!chosen) {
            what = "could not be chosen";
            return false;
        }
        // Only the exports to the disc programs of another system may say
        // that they are not available.
        for (const std::string& befehl : pv::notavailable::Told())
            if (!MacOnly(befehl)) {
                what = "said \"" + befehl + "\" is not available";
                return false;
            }
        if (err.find("[PV] Alert") != std::string::npos) what = "alert";
        else if (err.find("[PV] Dialog") != std::string::npos) what = "dialog";
        else if (err.find("[PV] File dialog") != std::string::npos || err.find("Navigation") != std::string::npos)
            what = "file dialog";
        else if (g_quitEvents != quitsBefore) what = "quit";
        else if (g_desktopOpens != opensBefore) what = "opened on the desktop";
        else if (!(Look() == before)) what = "changed";
        else if (pv::ui::driver::WindowsMade() != windowsBefore) what = "showed a window";
        else {
            what = "nothing";
            if (!err.empty()) what += " stderr: " + err;
            return false;
        }
        return true;
    }

    // Chooses every choosable item of the menu bar in front (every
    // kSlices-th, from `slice` on) and lists those that did nothing visible
    // or said they are not available.
    std::vector<std::string> WalkMenuBar(bool all, int slice);
    // The same for every item of the contextual menu that a control-click
    // at the global point opens (its submenus too).
    std::vector<std::string> WalkContextMenu(Point where, const std::string& label);

    pvtest::FileSandbox sandbox_;
    Parameterrec saved_{};
    Prefstrrec savedStrings_{};
    Dialogposrec savedPositions_{};
    std::vector<Folderposition> savedFolderViews_;
    SInt32 savedFolderViewCount_ = 0;
    Bildrec* image_ = nullptr;
    Seen fresh_;
    AliasHandle findFolder_ = nullptr;
    Utilfensterrec** windowListBefore_ = nullptr;
    UInt8 allItems_ = 1;  // the full menu bar, or the short one
    bool withBrowser_ = false;  // a browser window in front of the image
    Browserrec* browser_ = nullptr;
};

struct Item {
    MenuID menu;
    SInt16 item;
    std::string text;
};

// The items a person can choose with the image in front: enabled items of
// enabled menus reachable from the menu bar, shown and not leading to a
// submenu.
std::vector<Item> ChoosableItems() {
    Menueflagssetzen(0);
    std::vector<Item> items;
    for (MenuRef m : pv::ui::detail::ReachableEnabledMenus()) {
        const std::vector<bool> shown = pv::ui::detail::ShownItems(m);
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const auto& it = m->items[i];
            if (!shown[i] || !it.enabled || pv::ui::detail::IsSeparator(it) || it.cmd == hMenuCmd) continue;
            items.push_back(Item{m->id, SInt16(i + 1), it.text});
        }
    }
    return items;
}


// The items are tried in slices (every kSlices-th item of one menu bar), each
// a test of its own, so that the slices run side by side.
constexpr int kSlices = 6;

std::vector<std::string> EveryMenuItem::WalkMenuBar(bool all, int slice) {
    // Choices that rightly change nothing: what they ask for is so already.
    const std::set<std::pair<MenuID, SInt16>> alreadySo = {
        {137, 1},   // physical size: a 72 dpi image is shown at 100 % already
        {137, 14},  // 100 %
        {199, 4},   // colour mode RGB, the image's mode (the item is checked)
    };
    // The Window menu: Bring All to Front, with the windows in front of
    // every other already; the front window's own entry in the window
    // list; and with the browser in front, the arrangements, which leave
    // browsers where they are and have a single image to arrange.
    constexpr MenuID kWindowMenu = 163;
    constexpr SInt16 kFirstWindowItem = 26;
    auto rightlyNothing = [this](MenuID menu, SInt16 item) {
        if (menu != kWindowMenu) return false;
        return item == 3 || item == kFirstWindowItem + Aktuellesfenster() || (withBrowser_ && item >= 5 && item <= 11);
    };
    std::vector<std::string> silent;
    const std::vector<Item> items = ChoosableItems();
    EXPECT_GT(items.size(), withBrowser_ ? 60u : all ? 150u : 20u);
    std::set<std::pair<MenuID, SInt16>> seen;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (int(i % kSlices) != slice) continue;
        if (!seen.insert({it.menu, it.item}).second || alreadySo.count({it.menu, it.item})) continue;
        Menueflagssetzen(0);  // (which also fills the window list)
        if (rightlyNothing(it.menu, it.item)) continue;
        MenuRef m = pv::ui::detail::FindListedMenu(it.menu);
        if (!m || !IsMenuItemEnabled(m, MenuItemIndex(it.item))) continue;
        std::string what;
        if (!ChooseAndWatch(it.menu, it.item, what))
            silent.push_back(std::string(withBrowser_ ? "browser, " : "") + (all ? "full" : "short") + " bar " +
                             std::to_string(it.menu) + "/" + std::to_string(it.item) + " \"" + it.text + "\": " + what);
        // A fresh start when the choice left anything changed.
        if (!(Look() == fresh_) || G_dialoganz != 0) {
            End();
            Begin();
        }
    }
    return silent;
}

std::vector<std::string> EveryMenuItem::WalkContextMenu(Point where, const std::string& label) {
    // The menu's items, read while it is open the first time.
    struct Entry {
        MenuID menu;
        SInt16 item;
        std::string text;
    };
    std::vector<Entry> entries;
    pv::ui::driver::SetMenuTrackingObserver([&entries] {
        if (!entries.empty()) return;
        for (MenuID id : kKontextmenueids) {
            MenuRef m = GetMenuHandle(id);
            if (!m) continue;
            for (std::size_t i = 0; i < m->items.size(); ++i) {
                const auto& it = m->items[i];
                if (!it.enabled || pv::ui::detail::IsSeparator(it) || it.cmd == hMenuCmd) continue;
                entries.push_back(Entry{id, SInt16(i + 1), it.text});
            }
        }
    });
    auto click = [&](MenuID menu, SInt16 item) {
        pv::ui::driver::AnswerNextContextualMenu(menu, item);
        pv::ui::driver::Click(where, controlKey);
        EventRecord e;
        bool chosen = false;
        for (int i = 0; i < 100; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
            if (e.what == kHighLevelEvent) {
                AEProcessAppleEvent(&e);
                continue;
            }
            if (e.what != mouseDown) continue;
            pv::shell::DispatchEvent(e);
            chosen = true;
            break;
        }
        for (int i = 0; i < 4; ++i) {
            EventRecord h;
            if (GetNextEvent(highLevelEventMask, &h) && h.what == kHighLevelEvent) AEProcessAppleEvent(&h);
        }
        return chosen;
    };
    click(0, 0);
    pv::ui::driver::SetMenuTrackingObserver(nullptr);
    std::vector<std::string> silent;
    EXPECT_GT(entries.size(), 5u) << label;
    // The browser's menu on a selected cell holds the long block of file
    // commands and its submenus.
    if (label == "browser") {
        EXPECT_GT(entries.size(), 80u);
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.menu == 156; }));
    }
    // Choices that rightly change nothing here: what they ask for is so
    // already (nothing is locked, labelled or rated; the list is sorted by
    // name; the folder has not changed since it was read).
    const std::set<std::string> alreadySo = {"Refresh", "Unlock All", "No Label", "No Rating", "Sort by Name"};
    for (const Entry& en : entries) {
        if (alreadySo.count(en.text)) continue;
        const Seen before = Look();
        const SInt32 opensBefore = g_desktopOpens;
        const unsigned long windowsBefore = pv::ui::driver::WindowsMade();
        pv::notavailable::ClearTold();
        ::testing::internal::CaptureStderr();
        const bool chosen = click(en.menu, en.item);
        const std::string err = ::testing::internal::GetCapturedStderr();
        std::string what;
        for (const std::string& befehl : pv::notavailable::Told())
            if (!MacOnly(befehl)) what = "said \"" + befehl + "\" is not available";
        if (!chosen) what = "could not be chosen";
        if (what.empty()) {
            const bool answered = err.find("[PV] Alert") != std::string::npos ||
                                  err.find("[PV] Dialog") != std::string::npos ||
                                  err.find("[PV] File dialog") != std::string::npos ||
                                  err.find("[PV] Note") != std::string::npos ||
                                  err.find("Navigation") != std::string::npos || g_desktopOpens != opensBefore ||
                                  !(Look() == before) || pv::ui::driver::WindowsMade() != windowsBefore;
            if (!answered) {
                what = "nothing";
            }
        }
        if (!what.empty())
            silent.push_back(label + " " + std::to_string(en.menu) + "/" + std::to_string(en.item) + " \"" + en.text +
                             "\": " + what);
        if (!(Look() == fresh_) || G_dialoganz != 0) {
            End();
            Begin();
        }
    }
    return silent;
}

class EveryMenuItemSlice : public EveryMenuItem, public ::testing::WithParamInterface<std::tuple<UInt8, int>> {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        allItems_ = std::get<0>(GetParam());
        EveryMenuItem::SetUp();
    }
    void TearDown() override { EveryMenuItem::TearDown(); }
};

TEST_P(EveryMenuItemSlice, EachChoiceChangesSomethingOpensADialogOrSaysWhy) {
    const auto [all, slice] = GetParam();
    std::string list;
    for (const std::string& line : WalkMenuBar(all != 0, slice)) list += "\n  " + line;
    EXPECT_TRUE(list.empty()) << "items did nothing visible or said they are not available:" << list;
}

INSTANTIATE_TEST_SUITE_P(Bars, EveryMenuItemSlice,
                         ::testing::Combine(::testing::Values(UInt8(1), UInt8(0)), ::testing::Range(0, kSlices)),
                         [](const ::testing::TestParamInfo<std::tuple<UInt8, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Full" : "Short") + "Slice" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace

namespace {

// The same walk with a browser in front (its folder, selection and panes
// count as what a choice changes), and through the contextual menus of the
// image and of the browser.
class EveryBrowserMenuItem : public EveryMenuItem, public ::testing::WithParamInterface<int> {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        withBrowser_ = true;
        EveryMenuItem::SetUp();
    }
};

TEST_P(EveryBrowserMenuItem, EachChoiceChangesSomethingOpensADialogOrSaysWhy) {
    ASSERT_NE(browser_, nullptr);
    std::string list;
    for (const std::string& line : WalkMenuBar(true, GetParam())) list += "\n  " + line;
    EXPECT_TRUE(list.empty()) << "items did nothing visible or said they are not available:" << list;
}

INSTANTIATE_TEST_SUITE_P(Browser, EveryBrowserMenuItem, ::testing::Range(0, kSlices));

class EveryContextMenuItem : public EveryMenuItem {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        withBrowser_ = true;
        EveryMenuItem::SetUp();
    }
};

TEST_F(EveryContextMenuItem, OfTheImageAndOfTheBrowser) {
    ASSERT_NE(browser_, nullptr);
    std::string list;
    // The browser's first cell.
    Rect zellen{};
    Itemrectholen(browser_, zellen);
    Rect fenster{};
    GetWindowBounds(browser_->Browserfenster, kWindowContentRgn, &fenster);
    const Point zelle{SInt16(fenster.top + zellen.top + 30), SInt16(fenster.left + zellen.left + 30)};
    for (const std::string& line : WalkContextMenu(zelle, "browser")) list += "\n  " + line;
    EXPECT_TRUE(list.empty()) << "items did nothing visible or said they are not available:" << list;
}

// The browser's menu on a selected cell, every command switched on: it
// opens with Refresh and the raw files switch, and the sort and export
// submenus show the texts of their commands in order (a choice runs by
// position, so a wrong text would run another command than it names).
TEST_F(EveryContextMenuItem, TheBrowserMenuOpensWithRefreshAndNamesItsSubmenuItems) {
    ASSERT_NE(browser_, nullptr);
    Rect zellen{};
    Itemrectholen(browser_, zellen);
    Rect fenster{};
    GetWindowBounds(browser_->Browserfenster, kWindowContentRgn, &fenster);
    const Point zelle{SInt16(fenster.top + zellen.top + 30), SInt16(fenster.left + zellen.left + 30)};
    std::map<MenuID, std::vector<std::string>> texte;
    pv::ui::driver::SetMenuTrackingObserver([&texte] {
        if (!texte.empty()) return;
        for (MenuID id : kKontextmenueids)
            if (MenuRef m = GetMenuHandle(id))
                for (const auto& it : m->items) texte[id].push_back(it.text);
    });
    pv::ui::driver::AnswerNextContextualMenu(0, 0);
    pv::ui::driver::Click(zelle, controlKey);
    EventRecord e;
    for (int i = 0; i < 100; ++i)
        if (WaitNextEvent(everyEvent, &e, 0, nullptr) && e.what == mouseDown) {
            pv::shell::DispatchEvent(e);
            break;
        }
    pv::ui::driver::SetMenuTrackingObserver(nullptr);
    auto liste = [](SInt16 n) {
        Str255 s;
        PVGetIndString(s, kKontexttexte, n);
        return s.str();
    };
    auto programm = [](std::initializer_list<SInt16> nummern) {
        std::vector<std::string> out;
        for (SInt16 n : nummern) {
            Str255 s;
            Stringholen(n, s);
            out.push_back(s.str());
        }
        return out;
    };
    ASSERT_GE(texte[512].size(), 2u);
    EXPECT_EQ(texte[512][0], liste(7));
    EXPECT_EQ(texte[512][1], liste(191));
    EXPECT_EQ(texte[176], programm({1177, 1178, 1179, 1180}));
    EXPECT_EQ(texte[154], programm({945, 1147, 946, 907, 1110, 827, 1113, 1137, 1219, 1230, 947, 1476}));
}

// The image window's contextual menu, with no browser over it.
TEST_F(EveryMenuItem, ContextMenuOfTheImage) {
    Rect r{};
    GetWindowBounds(image_->Bildfenster, kWindowContentRgn, &r);
    const Point mitte{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    std::string list;
    for (const std::string& line : WalkContextMenu(mitte, "image")) list += "\n  " + line;
    EXPECT_TRUE(list.empty()) << "items did nothing visible or said they are not available:" << list;
}

}  // namespace
