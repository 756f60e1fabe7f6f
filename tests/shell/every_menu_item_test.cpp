// Every item of every menu, chosen with the test driver on a small image in
// front, must do something a person can see: change the image, its window,
// the windows, the settings or the clipboard, open a dialog, or show an
// alert (the commands whose work is not built yet say so). Nothing chosen
// from a menu may be a silent no-op.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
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
#include "shell/CoreEvents.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MenuEnabling.h"
#include "shell/MouseDown.h"
#include "shell/MoreMenuCommands.h"
#include "shell/UpdateCheck.h"
#include "support/menu_tests.h"
#include "records/Bildrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"
#include "windows/WindowStandIns.h"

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

SInt32 g_quitEvents = 0;
SInt32 g_desktopOpens = 0;  // web pages, documents and folders handed to the desktop
OSErr CountQuit(const AppleEvent*, AppleEvent*, SRefCon) {
    ++g_quitEvents;
    return noErr;
}

class EveryMenuItem : public ::testing::Test {
    pv::standins::ScopedCallLog callLog_;  // keeps the stand-ins' calls of each test
protected:
    // The screen is composited only when something reads it (as in a
    // conversion from the command line): nothing here judges its pixels, and
    // the open menus were drawn again at every step of every choice. The
    // end of the test paints what is left and turns painting on again.
    void SetUp() override {
        pv::ui::SetScreenPainting(false);
        Begin();
    }
    void TearDown() override {
        End();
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
        ASSERT_TRUE(Menueaufbauen(true));
        image_ = Open();
        fresh_ = Look();
    }
    void End() {
        // A show that a choice started ends with its windows and list.
        Slideshowschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        if (G_folderptr->Slideshowfindfolder) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Slideshowfindfolder));
        G_folderptr->Slideshowfindfolder = findFolder_;
        findFolder_ = nullptr;
        CloseAll();
        pv::shell::detail::SetDesktopOpener(nullptr);
        pv::shell::detail::SetVersionTextAddress("");
        AERemoveEventHandler(kCoreEventClass, kAEShowPreferences, PrefEventAusfuehren, false);
        AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, CountQuit, false);
        *G_origingParameterPtr = saved_;
        pvtest::Menuetestbeenden();
    }

    static void CloseAll() {
        pvtest::Bilderschliessen();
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
        pv::standins::ClearCalls();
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
            for (const auto& c : pv::standins::Calls()) what += " [" + c.routine + "]";
            if (!err.empty()) what += " stderr: " + err;
            return false;
        }
        return true;
    }

    pvtest::FileSandbox sandbox_;
    Parameterrec saved_{};
    Bildrec* image_ = nullptr;
    Seen fresh_;
    AliasHandle findFolder_ = nullptr;
    UInt8 allItems_ = 1;  // the full menu bar, or the short one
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

class EveryMenuItemSlice : public EveryMenuItem, public ::testing::WithParamInterface<std::tuple<UInt8, int>> {
protected:
    void SetUp() override {
        allItems_ = std::get<0>(GetParam());
        EveryMenuItem::SetUp();
    }
    void TearDown() override { EveryMenuItem::TearDown(); }
};

TEST_P(EveryMenuItemSlice, EachChoiceChangesSomethingOpensADialogOrSaysWhy) {
    // Choices that rightly change nothing: what they ask for is so already.
    const std::set<std::pair<MenuID, SInt16>> alreadySo = {
        {137, 1},   // physical size: a 72 dpi image is shown at 100 % already
        {137, 14},  // 100 %
        {199, 4},   // colour mode RGB, the image's mode (the item is checked)
    };
    const auto [all, slice] = GetParam();
    std::vector<std::string> silent;
    const std::vector<Item> items = ChoosableItems();
    ASSERT_GT(items.size(), all ? 150u : 20u);
    std::set<std::pair<MenuID, SInt16>> seen;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (int(i % kSlices) != slice) continue;
        if (!seen.insert({it.menu, it.item}).second || alreadySo.count({it.menu, it.item})) continue;
        Menueflagssetzen(0);
        MenuRef m = pv::ui::detail::FindListedMenu(it.menu);
        if (!m || !IsMenuItemEnabled(m, MenuItemIndex(it.item))) continue;
        std::string what;
        if (!ChooseAndWatch(it.menu, it.item, what))
            silent.push_back(std::string(all ? "full" : "short") + " bar " + std::to_string(it.menu) + "/" +
                             std::to_string(it.item) + " \"" + it.text + "\": " + what);
        // A fresh start when the choice left anything changed.
        if (!(Look() == fresh_) || G_dialoganz != 0) {
            End();
            Begin();
        }
    }
    std::string list;
    for (const std::string& s : silent) list += "\n  " + s;
    EXPECT_TRUE(silent.empty()) << silent.size() << " items did nothing visible:" << list;
}

INSTANTIATE_TEST_SUITE_P(Bars, EveryMenuItemSlice,
                         ::testing::Combine(::testing::Values(UInt8(1), UInt8(0)), ::testing::Range(0, kSlices)),
                         [](const ::testing::TestParamInfo<std::tuple<UInt8, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Full" : "Short") + "Slice" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
