// Small system helpers: copying over an existing item, the key tests, the
// blocking delay, window transparency, text-input handler installation and
// the Dock menu routines (which have nothing to do on this system).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "bridges/PrvDock.h"
#include "bridges/PrvSystemHelpers.h"
#include "foundation/file_sandbox.h"
#include "platform/files/AppleDouble.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"

namespace {

using pvtest::FileSandbox;

// The names in a folder (hidden ones included).
std::set<std::string> Names(const std::string& folder) {
    // A sorted set makes the comparisons independent of the order in which the file system lists
    // entries.
    std::set<std::string> names;
    // The iterator does not descend into subfolders and skips "." and "..", so a folder holding
    // album/a.jpg yields just "album". Leftover temporary items, dot files included, would show up
    // as extra names.
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

class PrvCopyReplacing : public ::testing::Test {
protected:
    // Must stay declared before src and dst: members are initialised in declaration order, and
    // both paths are built by calling box.Path.
    FileSandbox box;
    std::string src = box.Path("work/src");
    std::string dst = box.Path("work/dst");
    void SetUp() override {
        FileSandbox::Mkdir(src);
        FileSandbox::Mkdir(dst);
    }
    // The second argument is the folder that receives the item, not the full target path. The item
    // keeps its own name, so work/src/new.txt copied to work/dst becomes work/dst/new.txt.
    OSErr Copy(const std::string& item, const std::string& folder) {
        return PrvCopyObjectReplacing(FileSandbox::Spec(item), FileSandbox::Spec(folder));
    }
};

TEST_F(PrvCopyReplacing, FilesArriveWithTheirContentWhetherOrNotTheNameIsTaken) {
    struct Case {
        const char* name;
        bool existing;
    };
    for (const Case c : {Case{"new.txt", false}, Case{"taken.txt", true}}) {
        SCOPED_TRACE(c.name);
        FileSandbox::Write(src + "/" + c.name, "fresh content");
        // The old text has 26 characters and the new one 13, so writing over the file without
        // truncating it would leave a visible tail.
        if (c.existing) FileSandbox::Write(dst + "/" + c.name, "old content that is longer");
        ASSERT_EQ(Copy(src + "/" + c.name, dst), noErr);
        EXPECT_EQ(FileSandbox::Read(dst + "/" + c.name), "fresh content");
        // The source has to survive, as this is a copy and not a move.
        EXPECT_EQ(FileSandbox::Read(src + "/" + c.name), "fresh content");
    }
    // Nothing temporary is left behind.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"new.txt", "taken.txt"}));
}

TEST_F(PrvCopyReplacing, AFolderReplacesTheOldFolderEntirely) {
    FileSandbox::Write(src + "/album/a.jpg", "A");
    FileSandbox::Write(src + "/album/sub/b.jpg", "B");
    FileSandbox::Write(dst + "/album/a.jpg", "old A");
    // Exists only in the old folder, which tells replacing from merging: a merge would pass the
    // checks on a.jpg and b.jpg but leave this file behind.
    FileSandbox::Write(dst + "/album/stale.jpg", "only in the old folder");
    ASSERT_EQ(Copy(src + "/album", dst), noErr);
    EXPECT_EQ(FileSandbox::Read(dst + "/album/a.jpg"), "A");
    EXPECT_EQ(FileSandbox::Read(dst + "/album/sub/b.jpg"), "B");
    EXPECT_FALSE(FileSandbox::Exists(dst + "/album/stale.jpg"));
    EXPECT_EQ(Names(dst), (std::set<std::string>{"album"}));
}

TEST_F(PrvCopyReplacing, TheSidecarTravelsWithTheItemAndTheOldOneGoes) {
    FileSandbox::Write(src + "/note.txt", "new");
    FileSandbox::Write(pv::files::SidecarPath(src + "/note.txt"), "new sidecar");
    // Gives the second copy below an existing item to replace; its sidecar is added just before
    // that copy.
    FileSandbox::Write(dst + "/plain.txt", "new plain");
    FileSandbox::Write(dst + "/note.txt", "old");
    FileSandbox::Write(pv::files::SidecarPath(dst + "/note.txt"), "old sidecar");
    ASSERT_EQ(Copy(src + "/note.txt", dst), noErr);
    EXPECT_EQ(FileSandbox::Read(dst + "/note.txt"), "new");
    EXPECT_EQ(FileSandbox::Read(pv::files::SidecarPath(dst + "/note.txt")), "new sidecar");

    // An item without a sidecar drops the old item's sidecar.
    FileSandbox::Write(src + "/plain.txt", "plain");
    FileSandbox::Write(pv::files::SidecarPath(dst + "/plain.txt"), "old plain sidecar");
    ASSERT_EQ(Copy(src + "/plain.txt", dst), noErr);
    EXPECT_EQ(FileSandbox::Read(dst + "/plain.txt"), "plain");
    EXPECT_FALSE(FileSandbox::Exists(pv::files::SidecarPath(dst + "/plain.txt")));
    // The sidecar sits beside its item under the same name with "._" in front. Only note.txt may
    // still have one.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"note.txt", "._note.txt", "plain.txt"}));
}

TEST_F(PrvCopyReplacing, AFailedCopyLeavesTheOldItemAsItWas) {
    // A named pipe inside the folder cannot be copied, so the copy fails
    // after part of the folder was written.
    FileSandbox::Write(src + "/album/a.jpg", "A");
    // Asserted, because without the pipe the copy could succeed and the rest of the test would
    // mean nothing.
    ASSERT_EQ(mkfifo((src + "/album/z-pipe").c_str(), 0600), 0);
    FileSandbox::Write(dst + "/album/a.jpg", "precious");
    FileSandbox::Write(dst + "/album/b.jpg", "also precious");
    // Any error will do; the test does not fix which code a failed copy returns.
    EXPECT_NE(Copy(src + "/album", dst), noErr);
    // The source's a.jpg holds "A", so reading "precious" shows that the partly written copy did
    // not reach the old folder.
    EXPECT_EQ(FileSandbox::Read(dst + "/album/a.jpg"), "precious");
    EXPECT_EQ(FileSandbox::Read(dst + "/album/b.jpg"), "also precious");
    EXPECT_EQ(Names(dst), (std::set<std::string>{"album"}));
    EXPECT_EQ(Names(dst + "/album"), (std::set<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(PrvCopyReplacing, RefusalsAndNoOpsKeepEverything) {
    FileSandbox::Write(src + "/same.txt", "same");
    // Onto itself: nothing changes.
    EXPECT_EQ(Copy(src + "/same.txt", src), noErr);
    EXPECT_EQ(FileSandbox::Read(src + "/same.txt"), "same");
    EXPECT_EQ(Names(src), (std::set<std::string>{"same.txt"}));

    // Replacing the folder that holds the item would delete the item.
    FileSandbox::Write(dst + "/inner/inner/keep.txt", "keep");
    // The item is itself called inner, so its target is dst/inner, the very folder that contains
    // it.
    EXPECT_EQ(Copy(dst + "/inner/inner", dst), badMovErr);
    EXPECT_EQ(FileSandbox::Read(dst + "/inner/inner/keep.txt"), "keep");

    // A destination that is a file is no folder.
    FileSandbox::Write(dst + "/file.txt", "x");
    EXPECT_EQ(Copy(src + "/same.txt", dst + "/file.txt"), dirNFErr);

    // An item that does not exist cannot be resolved.
    FSSpec missing = FileSandbox::Spec(src + "/same.txt");
    // The spec is built from an existing file and only its name is changed, so the parent folder
    // stays valid and the name alone fails to resolve.
    missing.name = Str63("missing.txt");
    EXPECT_NE(PrvCopyObjectReplacing(missing, FileSandbox::Spec(dst)), noErr);
    EXPECT_FALSE(FileSandbox::Exists(dst + "/missing.txt"));
}

class PrvSystemHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        // Even with this set, the delay test below expects PrvDelayFor to take real time.
        pv::ui::SetSleepDisabled(true);
    }
    void TearDown() override { pv::ui::driver::Reset(); }
    // Takes events off the queue and discards them until GetNextEvent reports that none is left.
    // The key tests are read after this, once the key events have been consumed.
    static void Drain() {
        EventRecord e;
        while (GetNextEvent(everyEvent, &e)) {
        }
    }
};

TEST_F(PrvSystemHelpers, KeyTestsFollowTheKeysAsTheEventsAreConsumed) {
    struct Case {
        unsigned char ch;
        SInt32 (*test)();
        SInt32 (*other)();
    };
    // Both 'a' and 'A' must satisfy PrvAKeyDown, so the letter's case makes no difference. Each
    // row also names the test that has to stay 0.
    for (const Case c : {Case{' ', PrvSpaceKeyDown, PrvAKeyDown}, Case{'a', PrvAKeyDown, PrvSpaceKeyDown},
                         Case{'A', PrvAKeyDown, PrvSpaceKeyDown}}) {
        SCOPED_TRACE(int(c.ch));
        EXPECT_EQ(c.test(), 0);
        pv::ui::driver::KeyDown(c.ch);
        Drain();
        EXPECT_EQ(c.test(), 1);
        EXPECT_EQ(c.other(), 0);
        pv::ui::driver::KeyUp(c.ch);
        Drain();
        EXPECT_EQ(c.test(), 0);
    }
    // Another key (b, key code 11) is neither.
    pv::ui::driver::KeyDown('b');
    Drain();
    EXPECT_EQ(PrvSpaceKeyDown(), 0);
    EXPECT_EQ(PrvAKeyDown(), 0);
    // Shows that the press of b did register, so the two zeros above are not due to a lost event.
    EXPECT_TRUE(pv::bridges::detail::KeyIsDown(11));
}

TEST_F(PrvSystemHelpers, DelayBlocksForMillisecondsOrMicroseconds) {
    struct Case {
        SInt32 duration;
        std::chrono::microseconds atLeast;
    };
    // Positive durations are milliseconds and negative ones microseconds: 30 must block for at
    // least 30,000 µs, and -20000 for at least 20,000 µs, which is 20 ms.
    for (const Case c : {Case{30, std::chrono::microseconds(30000)}, Case{-20000, std::chrono::microseconds(20000)},
                         Case{0, std::chrono::microseconds(0)}}) {
        SCOPED_TRACE(c.duration);
        const auto start = std::chrono::steady_clock::now();
        PrvDelayFor(c.duration);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, c.atLeast);
        // The 500 ms of slack allows for a busy machine yet still catches mixed-up units: -20000
        // taken as milliseconds would last 20 seconds.
        EXPECT_LT(took, c.atLeast + std::chrono::milliseconds(500));
    }
}

TEST_F(PrvSystemHelpers, TransparencyMapsPercentToOpacity) {
    Rect bounds{100, 100, 200, 300};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &w), noErr);
    ShowWindow(w);
    EXPECT_FLOAT_EQ(pv::bridges::detail::WindowOpacity(w), 1.0f);
    struct Case {
        SInt32 percent;
        float opacity;
    };
    // Opacity is 1 - percent / 100 with the percentage limited to 0..100: 25 gives 0.75, -10
    // counts as 0 and gives 1.0, 250 counts as 100 and gives 0.0.
    for (const Case c : {Case{0, 1.0f}, Case{100, 0.0f}, Case{25, 0.75f}, Case{-10, 1.0f}, Case{250, 0.0f}}) {
        SCOPED_TRACE(c.percent);
        PrvSetWindowTransparency(w, c.percent);
        EXPECT_FLOAT_EQ(pv::bridges::detail::WindowOpacity(w), c.opacity);
    }
    PrvSetWindowTransparency(nullptr, 50);  // ignored
    // Leaves an opacity other than 1.0 in place before the window closes. The final check would
    // then see 0.6 if the old value were kept, or 0.9 if the call with 10 were stored.
    PrvSetWindowTransparency(w, 40);
    DisposeWindow(w);
    PrvSetWindowTransparency(w, 10);  // a closed window is ignored and forgotten
    EXPECT_FLOAT_EQ(pv::bridges::detail::WindowOpacity(w), 1.0f);
}

// Filled by TextHandler through its userData pointer, so it has to outlive the installed handler.
struct Received {
    int calls = 0;
    UInt32 eventClass = 0;
    UInt32 eventKind = 0;
};

OSStatus TextHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* r = static_cast<Received*>(userData);
    ++r->calls;
    r->eventClass = GetEventClass(event);
    r->eventKind = GetEventKind(event);
    // noErr marks the event as handled, which ends its way through the handler chain.
    return noErr;
}

TEST_F(PrvSystemHelpers, TextInputHandlerReceivesUnicodeInputOfItsWindowOnly) {
    Rect bounds{100, 100, 200, 300};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &w), noErr);
    Received received;
    // A made-up non-null value, so that the null check below proves the failed call wrote to ref.
    EventHandlerRef ref = reinterpret_cast<EventHandlerRef>(1);
    EXPECT_EQ(PrvInstallTextInputHandler(nullptr, TextHandler, &received, &ref), errInvalidWindowRef);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(PrvInstallTextInputHandler(w, nullptr, &received, &ref), paramErr);
    ASSERT_EQ(PrvInstallTextInputHandler(w, TextHandler, &received, &ref), noErr);
    EXPECT_NE(ref, nullptr);

    // Sending runs the handlers before it returns, so the counters can be checked straight after.
    // A failed assertion in here leaves only the lambda, not the test.
    auto send = [&](UInt32 cls, UInt32 kind) {
        EventRef e = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, cls, kind, 0, 0, &e), noErr);
        SendEventToEventTarget(e, GetWindowEventTarget(w));
        // CreateEvent hands its caller a reference, which has to be given back.
        ReleaseEvent(e);
    };
    send(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.eventClass, UInt32(kEventClassTextInput));
    EXPECT_EQ(received.eventKind, UInt32(kEventTextInputUnicodeForKeyEvent));
    send(kEventClassKeyboard, kEventRawKeyDown);  // other events pass it by
    EXPECT_EQ(received.calls, 1);
    // Done while the window and received still exist, so the handler cannot run with a dangling
    // pointer.
    EXPECT_EQ(RemoveEventHandler(ref), noErr);
    DisposeWindow(w);
}

TEST(PrvDock, NothingToInstallWithoutADock) {
    EXPECT_EQ(PrvInstallDockMenu(), unimpErr);
    EXPECT_EQ(PrvAddDockBrowserItem(), 0);
    // Repeated on purpose: adding again still reports 0, and the two removals below must be
    // harmless with no item present.
    EXPECT_EQ(PrvAddDockBrowserItem(), 0);
    PrvRemoveDockBrowserItem();
    PrvRemoveDockBrowserItem();
}

}  // namespace
