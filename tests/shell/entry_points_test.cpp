// The entry points of the Open, Browse and last-browser commands and the
// scanner start: queued requests while a modal dialog is open, the folder
// handed to the browser, the last-browser check and the scanner's messages.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/opened_browsers.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../foundation/window_kinds_support.h"
#include "foundation/Aliases.h"
#include "foundation/InputQueue.h"
#include "foundation/UpperServices.h"
#include "platform/acquire/Scanners.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/FolderRecord.h"
#include "printing/Acquisition.h"
#include "shell/EntryPoints.h"
#include "records/BrowserRecords.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/settings_state.h"

namespace {

class EntryPoints : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetNavigation();
        savedHandle_ = G_inhdl;
        savedCount_ = G_inanz;
        G_inhdl = NewHandle(kInlisteStartplaetze * Size(sizeof(Inlisteeintrag)));
        ASSERT_NE(G_inhdl, nullptr);
        G_inanz = 0;
        G_dialoganz = 0;
        savedLast_ = G_folderptr->Browserlast;
        G_folderptr->Browserlast = nullptr;
        G_scriptaktiv = true;
        G_ScriptResultStr.clear();
    }
    void TearDown() override {
        pvtest::CloseOpenedBrowsers();
        if (G_folderptr->Browserlast) DisposeHandle(G_folderptr->Browserlast);
        G_folderptr->Browserlast = savedLast_;
        if (G_inhdl) DisposeHandle(G_inhdl);
        G_inhdl = savedHandle_;
        G_inanz = savedCount_;
        G_dialoganz = 0;
        G_scriptaktiv = false;
        G_ScriptResultStr.clear();
        G_scriptfehler = 0;
        pv::ui::detail::ResetNavigation();
        pv::ui::driver::Reset();
    }
    static const Inlisteeintrag& Entry(int i) { return reinterpret_cast<const Inlisteeintrag*>(*G_inhdl)[i]; }

    pvtest::FileSandbox sandbox_;
    pvtest::WindowKinds kinds_;
    Handle savedHandle_ = nullptr;
    SInt32 savedCount_ = 0;
    AliasHandle savedLast_ = nullptr;
};

TEST_F(EntryPoints, OpenWaitsInTheQueueWhileADialogIsOpen) {
    // With nothing to answer it, an open dialog that runs cancels with a line
    // on standard error.
    const auto run = [] {
        testing::internal::CaptureStderr();
        PasOpen();
        return testing::internal::GetCapturedStderr().find("File dialog") != std::string::npos;
    };
    G_dialoganz = 1;
    EXPECT_FALSE(run());
    ASSERT_EQ(G_inanz, 1);
    EXPECT_EQ(Entry(0).kind, 1);
    EXPECT_EQ(Entry(0).eventType, FourCC("    "));
    EXPECT_TRUE(Entry(0).file.name.empty());
    EXPECT_EQ(Entry(0).file.vRefNum, 0);
    EXPECT_EQ(Entry(0).file.parID, 0);

    // Without a dialog the open dialog runs at once.
    G_dialoganz = 0;
    EXPECT_TRUE(run());
    EXPECT_EQ(G_inanz, 1);
}

TEST_F(EntryPoints, BrowseAsksForAFolderFirstEvenWithADialogOpen) {
    const std::string folder = sandbox_.Path("work/Holiday");
    pvtest::FileSandbox::Mkdir(folder);
    G_dialoganz = 1;
    pv::ui::driver::AnswerNextFileDialog(folder.c_str());
    PasBrowser();
    ASSERT_EQ(G_inanz, 1);
    EXPECT_EQ(Entry(0).kind, 2);
    EXPECT_EQ(Entry(0).file.parID, pvtest::FileSandbox::DirID(folder));  // the folder's own id
    EXPECT_EQ(Entry(0).file.name.str(), "Holiday");
    EXPECT_TRUE(pvtest::OpenedBrowsers().empty());

    // Cancelled: nothing at all.
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    PasBrowser();
    EXPECT_EQ(G_inanz, 1);

    // Without a dialog the browser opens on it.
    G_dialoganz = 0;
    pv::ui::driver::AnswerNextFileDialog(folder.c_str());
    PasBrowser();
    const auto opened = pvtest::OpenedBrowsers();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].dirID, pvtest::FileSandbox::DirID(folder));
    EXPECT_EQ(opened[0].name, "Holiday");
}

// Browse flat shows every file of the chosen folder's tree, also when a
// browser on that folder is open already (it was only brought forward); the
// setting "browser search in new folder" stays as it was.
TEST_F(EntryPoints, BrowseFlatShowsTheWholeTreeAlsoInAnOpenBrowser) {
    const std::string folder = sandbox_.Path("work/Tree");
    pvtest::FileSandbox::Write(folder + "/top.png", "x");
    pvtest::FileSandbox::Write(folder + "/sub/inner.png", "x");
    G_origingParameterPtr->Browsersearchinnewfolder = 1;
    G_origingParameterPtr->Browserfindsearchsubdirs = 1;
    const auto names = [] {
        std::vector<std::string> out;
        for (Browserrec* b = G_anfbrowserptr->Naechstes; b; b = b->Naechstes)
            for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) out.push_back(e->Dateiname.str());
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "the browser open already" : "a new browser");
        pvtest::CloseOpenedBrowsers();
        if (open) {
            pv::ui::driver::AnswerNextFileDialog(folder.c_str());
            PasBrowser();
            ASSERT_EQ(pvtest::OpenedBrowsers().size(), 1u);
            EXPECT_EQ(names(), (std::vector<std::string>{"sub", "top.png"}));
        }
        pv::ui::driver::AnswerNextFileDialog(folder.c_str());
        PasBrowserFlat();
        ASSERT_EQ(pvtest::OpenedBrowsers().size(), 1u);
        EXPECT_EQ(names(), (std::vector<std::string>{"inner.png", "top.png"}));
        EXPECT_EQ(G_origingParameterPtr->Browsersearchinnewfolder, 1);
    }
}

TEST_F(EntryPoints, LastBrowserUsesTheRememberedFolderElseTheVolumeRoot) {
    // The desktop exists (or can be made): valid without any folder browsed.
    EXPECT_EQ(PasLastBrowserValid(), 1);
    G_dialoganz = 1;
    PasLastBrowser();
    ASSERT_EQ(G_inanz, 1);
    EXPECT_EQ(Entry(0).kind, 2);
    EXPECT_EQ(Entry(0).file.parID, 2);  // the root folder
    EXPECT_TRUE(Entry(0).file.name.empty());

    const std::string folder = sandbox_.Path("work/Scans");
    pvtest::FileSandbox::Mkdir(folder);
    ASSERT_EQ(Newaliasfuerordner(pvtest::FileSandbox::Spec(folder), G_folderptr->Browserlast), noErr);
    EXPECT_EQ(PasLastBrowserValid(), 1);
    PasLastBrowser();
    ASSERT_EQ(G_inanz, 2);
    EXPECT_EQ(Entry(1).file.parID, pvtest::FileSandbox::DirID(folder));

    // The remembered folder is gone: the root again, and still valid.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(PasLastBrowserValid(), 1);
    G_dialoganz = 0;
    PasLastBrowser();
    const auto opened = pvtest::OpenedBrowsers();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].dirID, 2);
}

TEST_F(EntryPoints, BrowserOnTheFolderOfAnImage) {
    const std::string folder = sandbox_.Path("work/Album");
    pvtest::FileSandbox::Write(folder + "/cat.png", "x");
    Bildrec* b = kinds_.Image(pvtest::WindowKinds::Window());
    b->Dateispec = pvtest::FileSandbox::Spec(folder + "/cat.png");
    G_dialoganz = 1;  // not checked here
    Bildordnerinbrowseroeffnen(b);
    const auto opened = pvtest::OpenedBrowsers();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].dirID, pvtest::FileSandbox::DirID(folder));
    EXPECT_EQ(opened[0].name, "Album");
    pvtest::CloseOpenedBrowsers();
    EXPECT_EQ(G_inanz, 0);

    // A folder that cannot be found: nothing, and no message.
    b->Dateispec.parID = 0x7FFFFF0;
    Bildordnerinbrowseroeffnen(b);
    EXPECT_TRUE(pvtest::OpenedBrowsers().empty());
    EXPECT_TRUE(G_ScriptResultStr.empty());
}

// A scanner service that finds no scanner.
class NoScanners final : public pv::acquire::ScanManager {
public:
    std::vector<std::string> Sources() override { return {}; }
    std::unique_ptr<pv::acquire::ScanSource> Open(const std::string&, int& status) override {
        status = pv::acquire::kScanNoSource;
        return nullptr;
    }
};

// Before the main loop has registered with the scanner interface and after,
// with a service that finds none.
TEST_F(EntryPoints, ScannerStartWithoutAScannerSaysSoAndReactivates) {
    pv::acquire::SetScanManager(std::make_unique<NoScanners>());
    WindowRef w = pvtest::WindowKinds::Window();
    kinds_.Image(w);
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        if (registered) TwainInitIdentity();
        SelectWindow(w);
        G_ScriptResultStr.clear();
        Starttwain(nullptr);
        EXPECT_NE(G_ScriptResultStr.str().find("scanner"), std::string::npos) << G_ScriptResultStr.str();
        EXPECT_TRUE(IsWindowHilited(w));
        TwainCloseSource();
    }
    pv::acquire::SetScanManager(nullptr);
}

}  // namespace

namespace {

// The lower layers reach the shell, windows and tools through the service
// tables that shell/ServiceInstall fills at start-up; a slot left empty makes
// its command fail quietly below (a paste into the green channel, a script's
// paste). Every slot of every table is filled.
template <typename Table>
std::vector<size_t> EmptySlots(const Table& table) {
    static_assert(sizeof(Table) % sizeof(void (*)()) == 0, "a table of function pointers");
    std::vector<size_t> leer;
    const auto* slots = reinterpret_cast<const unsigned char*>(&table);
    for (size_t i = 0; i < sizeof(Table) / sizeof(void (*)()); ++i) {
        void (*f)() = nullptr;
        std::memcpy(&f, slots + i * sizeof f, sizeof f);
        if (!f) leer.push_back(i);
    }
    return leer;
}

TEST(ServiceTables, EverySlotIsFilledAtStartUp) {
    EXPECT_EQ(EmptySlots(pv::services::Windows()), std::vector<size_t>{});
    EXPECT_EQ(EmptySlots(pv::services::Tools()), std::vector<size_t>{});
    EXPECT_EQ(EmptySlots(pv::services::Files()), std::vector<size_t>{});
    EXPECT_EQ(EmptySlots(pv::services::Documents()), std::vector<size_t>{});
    EXPECT_EQ(EmptySlots(pv::services::Shell()), std::vector<size_t>{});
}

}  // namespace
