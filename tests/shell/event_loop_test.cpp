// The main event loop run in-process against a private home, settings and
// socket folder: the sleep rule, the queuing of command-line arguments and of
// an open-documents event, one opened item per idle moment, the first-steps
// dialog, the start-up's failed allocation path and the external-editor
// watch of the idle chain.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridges/PrvAppIcons.h"
#include "fileio/FileIO.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/WindowLookup.h"
#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "foundation/Alerts.h"
#include "prefs/SettingsRecords.h"
#include "prefs/prefs_test_support.h"
#include "shell/EditorWatch.h"
#include "shell/EventLoop.h"
#include "records/Globals.h"
#include "shell/Startup.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "../fileio/open_test_support.h"

namespace {

namespace fs = std::filesystem;
using pv::shell::SleepInputs;
using pv::shell::SleepTicks;

TEST(SleepRule, FirstMatchingRuleGivesTheTicks) {
    struct Case {
        const char* name;
        SleepInputs in;
        UInt32 ticks;
    };
    auto with = [](auto set) {
        SleepInputs in;
        set(in);
        return in;
    };
    const std::vector<Case> cases = {
        {"behind, nothing busy", with([](SleepInputs&) {}), 60},
        {"in front, nothing busy", with([](SleepInputs& i) { i.frontProcess = true; }), 15},
        {"tool tracking in front", with([](SleepInputs& i) { i.frontProcess = i.toolTracking = true; }), 1},
        {"tool tracking behind", with([](SleepInputs& i) { i.toolTracking = true; }), 1},
        {"files queued", with([](SleepInputs& i) { i.filesQueued = i.toolTracking = i.frontProcess = true; }), 0},
        {"video capture", with([](SleepInputs& i) { i.sequenceGrabberActive = true; }), 0},
        {"movie plays", with([](SleepInputs& i) { i.moviePlaying = i.toolTracking = true; }), 0},
        {"slide show runs", with([](SleepInputs& i) { i.slideshowRunning = i.frontProcess = true; }), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SleepTicks(c.in), c.ticks) << c.name;
}

// What the loop did, pass by pass.
struct PassLog {
    std::vector<size_t> opensAfterPass;  // opens tried after each pass
    std::vector<bool> idle;
    void (*atFirstPass)() = nullptr;
    size_t stopAtOpens = 3;
};
PassLog* g_log = nullptr;

// The messages reported while a test runs (the alerts' echo, one line
// "error: <text>" each).
char* g_reported = nullptr;
size_t g_reportedSize = 0;
std::FILE* g_reportStream = nullptr;

// The files whose opening was tried, in order: the test's files are no
// images, so every attempt reports that the file cannot be opened.
std::vector<std::string> OpenedNames() {
    std::vector<std::string> names;
    if (!g_reportStream) return names;
    std::fflush(g_reportStream);
    const std::string text(g_reported ? g_reported : "", g_reportedSize);
    static const std::string before = "error: The file ", after = " cannot be opened as an image.";
    for (size_t p = text.find(before); p != std::string::npos; p = text.find(before, p + 1)) {
        const size_t end = text.find(after, p);
        if (end == std::string::npos) break;
        names.push_back(text.substr(p + before.size(), end - p - before.size()));
    }
    return names;
}

size_t CountOpens() { return OpenedNames().size(); }

void ObservePass(SInt32 pass, bool idle) {
    if (pass == 1 && g_log->atFirstPass) g_log->atFirstPass();
    g_log->opensAfterPass.push_back(CountOpens());
    g_log->idle.push_back(idle);
    const bool done = CountOpens() >= g_log->stopAtOpens && G_inanz == 0;
    if (done || pass >= 400) Ende = true;
}

class EventLoopTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        PrefsStoreTest::SetUp();
        fs::create_directories(root_ + "/run");
        ::chmod((root_ + "/run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        files_ = root_ + "/files";
        fs::create_directories(files_ + "/folder");
        for (const char* name : {"c.tif", "a.tif", "b.tif"}) std::ofstream(Path(name)) << "data";
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        pv::ui::detail::ResetWindowRecords();
        pv::ae::ResetHandlers();
        pv::ui::SetSleepDisabled(true);
        pv::alerts::AnswerAlertsWith(2);  // alert 2018: go on with the other queued files
        g_reportStream = open_memstream(&g_reported, &g_reportedSize);
        ASSERT_NE(g_reportStream, nullptr);
        pv::alerts::SetEchoStream(g_reportStream);
        // The start sets up the folder readings' ignore lists from the
        // settings; they come back afterwards.
        ignoreLists_ = {G_ignorelistrec, G_ignorelist2rec, G_ignorelist3rec};
        ASSERT_TRUE(Programminit());
        G_origingParameterPtr->Displayshowfirststeps = 0;
        g_log = &log_;
        pv::shell::SetPassObserver(ObservePass);
    }
    void TearDown() override {
        pv::shell::SetPassObserver(nullptr);
        pv::shell::SetLoopArguments(0, nullptr);
        g_log = nullptr;
        Programmende();
        pv::ae::ResetHandlers();
        pv::ui::SetSleepDisabled(false);
        pv::alerts::AnswerAlertsWith(0);
        pv::alerts::SetEchoStream(nullptr);
        if (g_reportStream) std::fclose(g_reportStream);
        g_reportStream = nullptr;
        std::free(g_reported);
        g_reported = nullptr;
        g_reportedSize = 0;
        G_abbrechen = false;  // an answered batch alert may have asked to cancel
        G_ignorelistrec = ignoreLists_[0];
        G_ignorelist2rec = ignoreLists_[1];
        G_ignorelist3rec = ignoreLists_[2];
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
        PrefsStoreTest::TearDown();
    }

    std::string Path(const std::string& name) const { return files_ + "/" + name; }

    // Each open happened in an idle pass of its own.
    void ExpectOnePerIdleMoment() const {
        size_t before = 0;
        for (size_t i = 0; i < log_.opensAfterPass.size(); ++i) {
            const size_t now = log_.opensAfterPass[i];
            EXPECT_LE(now - before, 1u) << "pass " << i + 1;
            if (now != before) {
                EXPECT_TRUE(log_.idle[i]) << "pass " << i + 1;
            }
            before = now;
        }
    }

    std::string files_;
    PassLog log_;
    std::array<Ignorelistrec, 3> ignoreLists_{G_ignorelistrec, G_ignorelist2rec, G_ignorelist3rec};
    pv::prefs::testing::SavedEnv runtime_{"XDG_RUNTIME_DIR"};
};

TEST_F(EventLoopTest, ArgumentsAreQueuedInNameOrderAndOpenedOnePerIdleMoment) {
    G_origingParameterPtr->Displayshowfirststeps = 1;  // not shown: files were queued first
    const std::vector<std::string> args = {"pixvane", Path("c.tif"), Path("a.tif"), Path("gone.tif"),
                                           Path("b.tif"), Path("folder")};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    pv::shell::SetLoopArguments(int(argv.size()), argv.data());

    Hauptschleife();

    EXPECT_EQ(OpenedNames(), (std::vector<std::string>{"a.tif", "b.tif", "c.tif"}));
    ExpectOnePerIdleMoment();
    EXPECT_EQ(G_inanz, 0);
    EXPECT_EQ(G_dialogposptr->pos[pv::shell::kFirstStepsPosSlot], 0) << "first-steps dialog was shown";
    EXPECT_FALSE(G_openedbyevent);
    EXPECT_TRUE(pv::ae::ServerRunning());
    Programmende();
    EXPECT_FALSE(pv::ae::ServerRunning()) << "the socket outlives the shutdown";
}

TEST_F(EventLoopTest, OpenDocumentsEventQueuesInNameOrder) {
    log_.atFirstPass = [] {
        AEDescList list;
        ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
        for (const char* name : {"c.tif", "a.tif", "b.tif"}) {
            FSSpec spec;
            const std::string path = std::string(getenv("XDG_RUNTIME_DIR")) + "/../files/" + name;
            ASSERT_EQ(PrvPathToSpec(path.c_str(), &spec, nullptr), noErr) << path;
            ASSERT_EQ(AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec), noErr);
        }
        const SInt32 pid = SInt32(getpid());
        AEAddressDesc target;
        ASSERT_EQ(AECreateDesc(typeKernelProcessID, &pid, sizeof pid, &target), noErr);
        AppleEvent event;
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, kAutoGenerateReturnID,
                                     kAnyTransactionID, &event),
                  noErr);
        AEPutParamDesc(&event, keyDirectObject, &list);
        AppleEvent reply;
        EXPECT_EQ(AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
                  noErr);
        EXPECT_EQ(G_inanz, 3);
        AEDisposeDesc(&list);
        AEDisposeDesc(&event);
        AEDisposeDesc(&target);
        AEDisposeDesc(&reply);
    };

    Hauptschleife();

    EXPECT_EQ(OpenedNames(), (std::vector<std::string>{"a.tif", "b.tif", "c.tif"}));
    ExpectOnePerIdleMoment();
    EXPECT_TRUE(G_openedbyevent);
}

// Each pass of the loop takes the modifier keys as they are: without a key
// held the command key is up, whatever an earlier pass left.
TEST_F(EventLoopTest, EachPassTakesTheModifierKeysAsTheyAre) {
    log_.stopAtOpens = 0;
    Apfel_taste = Shift_taste = Alt_taste = Ctrl_taste = true;
    Hauptschleife();
    EXPECT_FALSE(Apfel_taste);
    EXPECT_FALSE(Shift_taste);
    EXPECT_FALSE(Alt_taste);
    EXPECT_FALSE(Ctrl_taste);
}

TEST_F(EventLoopTest, FirstStepsDialogAtTheFirstIdleMomentStoresTheChoice) {
    G_origingParameterPtr->Displayshowfirststeps = 1;
    G_origingParameterPtr->Displayfirststepsselection = 0;
    log_.stopAtOpens = 0;
    // Tick "do not show again", choose the fifth entry (runs nothing), confirm.
    pv::ui::driver::AnswerNextModal(9);
    pv::ui::driver::AnswerNextModal(8);
    pv::ui::driver::AnswerNextModal(1);

    Hauptschleife();

    EXPECT_EQ(G_origingParameterPtr->Displayshowfirststeps, 0);
    EXPECT_EQ(G_origingParameterPtr->Displayfirststepsselection, 4);
    EXPECT_NE(G_dialogposptr->pos[pv::shell::kFirstStepsPosSlot], 0);
}

TEST_F(EventLoopTest, ExternalEditorWatchReloadsAChangedFileOnceAndDeletesIt) {
    // What the editor wrote: a 3 x 2 picture (read by its content).
    std::ofstream(Path("a.tif"), std::ios::binary) << opentest::Bmp24(3, 2, 200, 100, 50);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    ASSERT_NE(bild, nullptr);
    G_anfbildptr->Naechstes = bild;
    FSSpec file;
    ASSERT_EQ(PrvPathToSpec(Path("a.tif").c_str(), &file, nullptr), noErr);
    const UInt32 date = pv::shell::FileModificationDate(file);
    ASSERT_NE(date, 0u);

    pv::shell::WatchEditedFile(bild, file, date);
    Checkforupdates();  // unchanged: nothing happens
    EXPECT_EQ(bild->Bildbreite, 0);
    EXPECT_EQ(pv::shell::WatchedDate(bild), date);

    struct utimbuf times{time_t(date + 10), time_t(date + 10)};
    ASSERT_EQ(utime(Path("a.tif").c_str(), &times), 0);
    Checkforupdates();
    EXPECT_EQ(bild->Bildbreite, 3);  // the image now shows what was written
    EXPECT_EQ(bild->Bildhoehe, 2);
    EXPECT_EQ(pv::shell::WatchedDate(bild), 0u);
    EXPECT_FALSE(fs::exists(Path("a.tif")));

    // A watched file that disappeared is retried a bounded number of times.
    pv::shell::WatchEditedFile(bild, file, date);
    for (SInt32 i = 0; i < pv::shell::kEditorWatchRetries - 1; ++i) Checkforupdates();
    EXPECT_EQ(pv::shell::WatchedDate(bild), date);
    Checkforupdates();
    EXPECT_EQ(pv::shell::WatchedDate(bild), 0u);
    EXPECT_EQ(bild->Bildbreite, 3);

    G_anfbildptr->Naechstes = nullptr;
    Fensterinhaltloeschen(bild);  // the reloaded pixels with the record
    pv::shell::ResetEditorWatches();
}

class StartupFailureTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    void TearDown() override {
        pv::memory::ClearFailureInjection();
        // A start that failed halfway through the icons leaves them
        // unregistered; a start that went through has them all.
        PrvRegisterIcons();
        G_anfbildptr->Naechstes = nullptr;
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
        PrefsStoreTest::TearDown();
    }
};

TEST_F(StartupFailureTest, FailedWindowListAllocationSkipsTheRestAndFails) {
    // A stored value that a successful start would load.
    Start();
    G_origingParameterPtr->Browserreopenkind = 2;
    ASSERT_TRUE(Prefssichern());

    // Find the start in which the Window-menu list is the allocation that
    // fails: the queue exists, the list does not.
    bool found = false;
    for (int k = 0; k < 400 && !found; ++k) {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        Bildrec marker;
        G_anfbildptr->Naechstes = &marker;  // the list heads are cleared only by a complete start
        pv::memory::InjectAllocationFailureAfter(k);
        const bool ok = Programminit();
        pv::memory::ClearFailureInjection();
        if (G_inhdl && !G_utilfensterhdl) {
            found = true;
            EXPECT_FALSE(ok);
            EXPECT_EQ(G_anfbildptr->Naechstes, &marker) << "a guarded step after the failure ran";
            EXPECT_EQ(G_origingParameterPtr->Browserreopenkind, 0) << "settings were loaded";
            EXPECT_EQ(G_anfdateiptr, nullptr);
        }
        G_anfbildptr->Naechstes = nullptr;
        if (ok) break;
    }
    EXPECT_TRUE(found);
}

}  // namespace
