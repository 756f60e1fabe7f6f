// Apple events between processes: the private socket, an event from another
// process handled on the main thread with its reply sent back, the check of
// the peer's user, and finding or launching the application by signature.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/files_test_util.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "support/fake_wait_clock.h"

namespace {

// Sends Apple events between real processes: a test forks a child as the sender, while the parent
// serves the socket and handles what arrives from its own event loop. The child reports through
// its exit status, where each failing step has its own number, since it shares no memory with the
// parent after the fork. Other tests work on the socket file, the check of the peer's user, and
// launching small shell scripts in place of an application. TearDown stops the server before it
// empties the handler table, so no new request comes in while the handlers go.
constexpr AEEventClass kTestClass = FourCC("PVts");
using Clock = std::chrono::steady_clock;

// Filled by OpenHandler in the serving process. The forked child has a copy of its own that stays
// untouched, so the counts seen by the test come from events handled in the parent.
struct Received {
    int calls = 0;
    std::string file;    // the path of the file in the direct object
    std::string text;    // the 'text' parameter
    SInt32 senderPID = 0;
    SInt16 source = 0;
};

// Reads the first file of the direct object's list, then the optional text and the sender's
// attributes. A missing list or file ends the handler with that error, after the call has been
// counted; a missing text leaves the earlier value in place.
OSErr OpenHandler(const AppleEvent* e, AppleEvent* reply, SRefCon refcon) {
    auto* r = static_cast<Received*>(refcon);
    ++r->calls;
    AEDescList list;
    OSErr err = AEGetParamDesc(e, keyDirectObject, typeAEList, &list);
    if (err != noErr) return err;
    FSSpec spec;
    err = AEGetNthPtr(&list, 1, typeFSS, nullptr, nullptr, &spec, sizeof spec, nullptr);
    // Disposed before the status is checked, so the list is released on the error path as well.
    AEDisposeDesc(&list);
    if (err != noErr) return err;
    pv::files::SpecToPath(spec, r->file);
    char buf[64];
    Size size = 0;
    if (AEGetParamPtr(e, FourCC("text"), typeUTF8Text, nullptr, buf, sizeof buf, &size) == noErr)
        r->text.assign(buf, std::size_t(std::min<Size>(size, sizeof buf)));
    AEGetAttributePtr(e, keySenderPIDAttr, typeSInt32, nullptr, &r->senderPID, 4, nullptr);
    AEGetAttributePtr(e, keyEventSourceAttr, typeSInt16, nullptr, &r->source, 2, nullptr);
    // The sender that wants no reply gets a null descriptor here, and nothing is written for it.
    if (reply->descriptorType != typeNull) {
        const std::string answer = "opened " + r->text;
        AEPutParamPtr(reply, keyDirectObject, typeUTF8Text, answer.data(), Size(answer.size()));
    }
    return noErr;
}

// Puts nothing into the reply, so the number the sender reads there has to come from the returned
// status.
OSErr Refuses(const AppleEvent*, AppleEvent*, SRefCon) { return errAENoUserInteraction; }

// Serves events on this (the main) thread until the child ends; its exit
// status, or -1 when it did not end in time.
int ServeUntilChildEnds(pid_t child, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        EventRecord rec;
        // A wait of 0 returns at once, so the loop can also watch the child. After an event it
        // goes straight back for the next one, and looks at the child once the queue is empty. A
        // child waiting for a reply can end just when these events are handled.
        if (WaitNextEvent(highLevelEventMask, &rec, 0, nullptr)) {
            AEProcessAppleEvent(&rec);
            continue;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The child is killed and then waited for, so a hanging sender neither outlives the test nor
    // stays behind as a zombie.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

class AESocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
    }
    void TearDown() override {
        // The server and the signature belong to the process, not to the test. A server left
        // running would make the next StartServer fail with dupFNErr.
        pv::ae::StopServer();
        pv::ae::ResetHandlers();
        pv::ui::driver::Reset();
        pv::ae::SetProcessSignature(FourCC("????"));
    }
};

TEST_F(AESocketTest, OnlyTheSameUserIsAccepted) {
    struct Row {
        uid_t peer;
        uid_t self;
        bool allowed;
    };
    // The rule is plain equality of user ids. Root gets no exception in either direction: peer 0
    // is refused by user 1000, and peer 1000 by root.
    for (const Row& row : {Row{1000, 1000, true}, Row{0, 0, true}, Row{65534, 1000, false}, Row{0, 1000, false},
                           Row{1000, 0, false}}) {
        ucred cred{};
        cred.pid = 1;
        cred.uid = row.peer;
        cred.gid = row.peer;
        EXPECT_EQ(pv::ae::PeerAllowed(cred, row.self), row.allowed) << row.peer << " " << row.self;
    }
}

TEST_F(AESocketTest, SocketIsPrivateAndStaleSocketsAreReplaced) {
    pvtest::TempHome home;
    const std::string path = pv::ae::SocketPath(pv::ae::kPixvaneSignature);
    EXPECT_EQ(path, home.root() + "/run/pixvane-PXVN.sock");
    // A character that is not plain in a file name is written as a percent sign and its
    // hexadecimal code: '*' is 0x2A, so "R*ch" becomes "R%2Ach".
    EXPECT_EQ(pv::ae::SocketPath(FourCC("R*ch")), home.root() + "/run/pixvane-R%2Ach.sock");

    // A socket left behind by a process that is gone.
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        // bind creates the file, and closing the descriptor does not remove it. That leaves what a
        // crashed server would leave: a socket file with nobody listening.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(fd);
        ASSERT_TRUE(pvtest::Exists(path));
    }
    ProcessSerialNumber psn;
    // The file alone does not count as a running application, because nobody answers on it.
    EXPECT_EQ(pv::ae::FindApplication(pv::ae::kPixvaneSignature, &psn), procNotFound);
    ASSERT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the owner may read or write the socket. The file mode is a barrier of its own, besides
    // the check of the peer's user.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(pv::ae::ProcessSignature(), pv::ae::kPixvaneSignature);
    ASSERT_EQ(pv::ae::FindApplication(pv::ae::kPixvaneSignature, &psn), noErr);
    EXPECT_EQ(psn.lowLongOfPSN, UInt32(getpid()));
    // Found by signature, the application is this process: the launch is not needed.
    ASSERT_EQ(pv::ae::FindOrLaunchApplication(pv::ae::kPixvaneSignature, home.path("never-run"), &psn), noErr);
    EXPECT_EQ(psn.lowLongOfPSN, UInt32(getpid()));
    const auto serving = pv::ae::ServingProcesses();
    ASSERT_EQ(serving.size(), 1u);
    EXPECT_EQ(serving[0].signature, pv::ae::kPixvaneSignature);
    // This process already serves one signature, so a second server is refused even under a
    // different name.
    EXPECT_EQ(pv::ae::StartServer(FourCC("othr")), dupFNErr);
    pv::ae::StopServer();
    EXPECT_FALSE(pvtest::Exists(path));

    // Something that is no socket is left alone.
    pvtest::WriteBytes(path, std::string("mine"));
    // Just a socket may be replaced. An ordinary file at the path makes the start fail and keeps
    // its contents, unlike the stale socket above.
    EXPECT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), dupFNErr);
    EXPECT_EQ(pvtest::ReadBytes(path), "mine");
    unlink(path.c_str());

    // Without XDG_RUNTIME_DIR: a private folder in the temporary folder
    // ($TMPDIR, else /tmp) named by the user.
    unsetenv("XDG_RUNTIME_DIR");
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string folder = pv::ae::SocketFolder();
    // TMPDIR counts when it is an absolute path. With TMPDIR unset and user id 1000 the folder is
    // "/tmp/pixvane-1000".
    EXPECT_EQ(folder, std::string(tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp") + "/pixvane-" +
                          std::to_string(geteuid()));
    // lstat looks at the entry itself and does not follow a link, so a symbolic link at this place
    // would not pass for a folder of mode 0700.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AESocketTest, EventFromAnotherProcessIsHandledOnTheMainThread) {
    pvtest::TempHome home;
    const std::string file = home.path("photo one.png");
    pvtest::WriteBytes(file, std::string("x"));
    Received received;
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, OpenHandler, &received, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(kTestClass, FourCC("rfus"), Refuses, nullptr, false), noErr);

    // The fork comes before StartServer, so the child inherits neither the listening socket nor
    // anything the server has set up, and meets the application purely from outside.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The sender: waits for the application, then sends three events.
        ProcessSerialNumber psn;
        // The child may run before the parent serves, so it keeps looking until the application is
        // found, for at most ten seconds.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (pv::ae::FindApplication(pv::ae::kPixvaneSignature, &psn) != noErr)
            if (Clock::now() > deadline) _exit(2);
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const OSType sig = pv::ae::kPixvaneSignature;
        AEAddressDesc target;
        AppleEvent e, reply;
        AEDescList list;
        const FSSpec spec = pvtest::SpecOf(file);
        if (AECreateDesc(typeApplSignature, &sig, 4, &target) != noErr ||
            AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, kAutoGenerateReturnID, 0, &e) != noErr ||
            AECreateList(nullptr, 0, false, &list) != noErr ||
            AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec) != noErr ||
            AEPutParamDesc(&e, keyDirectObject, &list) != noErr ||
            AEPutParamPtr(&e, FourCC("text"), typeUTF8Text, "hello", 5) != noErr)
            _exit(3);
        // 600 ticks are ten seconds. The call returns once the parent's loop has handled the event
        // and the reply has come back.
        if (AESend(&e, &reply, kAEWaitReply, kAENormalPriority, 600, nullptr, nullptr) != noErr) _exit(4);
        char buf[64];
        Size size = 0;
        if (AEGetParamPtr(&reply, keyDirectObject, typeUTF8Text, nullptr, buf, sizeof buf, &size) != noErr ||
            std::string(buf, std::size_t(size)) != "opened hello")
            _exit(5);
        AEDisposeDesc(&reply);
        // Without a reply: answered once it is queued.
        if (AESend(&e, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr) != noErr) _exit(6);
        // A failing handler's status comes back in 'errn'.
        AppleEvent f;
        if (AECreateAppleEvent(kTestClass, FourCC("rfus"), &target, kAutoGenerateReturnID, 0, &f) != noErr) _exit(7);
        // The send itself succeeds although the handler refuses. The handler's status is read from
        // the reply below.
        if (AESend(&f, &reply, kAEWaitReply, kAENormalPriority, 600, nullptr, nullptr) != noErr) _exit(8);
        SInt32 errn = 0;
        if (AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &errn, 4, nullptr) != noErr ||
            errn != errAENoUserInteraction)
            _exit(9);
        // An event nobody handles.
        AppleEvent g;
        AECreateAppleEvent(kTestClass, FourCC("none"), &target, kAutoGenerateReturnID, 0, &g);
        if (AESend(&g, &reply, kAEWaitReply, kAENormalPriority, 600, nullptr, nullptr) != errAEEventNotHandled)
            _exit(10);
        // _exit skips destructors and exit handlers. Leaving the child in the normal way would run
        // the test framework's end and remove the temporary home that the parent still uses.
        _exit(0);
    }
    ASSERT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
    EXPECT_EQ(ServeUntilChildEnds(child, 30), 0);
    // Two, because the same open-documents event was sent once with a reply and once without. The
    // other two events have a different class and do not reach OpenHandler.
    EXPECT_EQ(received.calls, 2);
    EXPECT_EQ(received.file, file);
    EXPECT_EQ(received.text, "hello");
    // The process id the handler saw is that of the forked child, so the event really came from
    // outside this process.
    EXPECT_EQ(received.senderPID, child);
    EXPECT_EQ(received.source, kAELocalProcess);
}

TEST_F(AESocketTest, ReplyNotProducedInTimeIsATimeout) {
    pvtest::TempHome home;
    // Nobody runs the event loop: the sender gives up after its time-out.
    const OSType sig = FourCC("PVt2");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ProcessSerialNumber psn;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (pv::ae::FindApplication(sig, &psn) != noErr)
            if (Clock::now() > deadline) _exit(2);
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        AEAddressDesc target;
        AppleEvent e, reply;
        AECreateDesc(typeApplSignature, &sig, 4, &target);
        AECreateAppleEvent(kTestClass, FourCC("slow"), &target, kAutoGenerateReturnID, 0, &e);
        const auto start = Clock::now();
        // 12 ticks are 12/60 s, or 200 ms. The check below asks for at least 190 ms, which leaves
        // 10 ms for rounding but still catches a call that gives up at once.
        const OSErr err = AESend(&e, &reply, kAEWaitReply, kAENormalPriority, 12, nullptr, nullptr);
        const auto took = Clock::now() - start;
        _exit(err == errAETimeout && took >= std::chrono::milliseconds(190) ? 0 : 1);
    }
    ASSERT_EQ(pv::ae::StartServer(sig), noErr);
    int status = 0;
    // A blocking wait in place of ServeUntilChildEnds: no event is taken from the queue while the
    // child waits, and that is what brings about its time-out.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The event did arrive; handling it now finds no sender waiting.
    EventRecord rec;
    // The time-out ended the sender's wait but did not withdraw the event, so it still lies in the
    // queue. No handler is installed for it, hence the status below.
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &rec, 0, nullptr));
    EXPECT_EQ(AEProcessAppleEvent(&rec), errAEEventNotHandled);
}

TEST_F(AESocketTest, AnotherUsersProcessIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
    pvtest::TempHome home;
    // Open the folders and the socket to everyone, so that only the check
    // of the peer's user stands between the other user and the handler.
    ASSERT_EQ(chmod(home.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod((home.root() + "/run").c_str(), 0755), 0);
    Received received;
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, OpenHandler, &received, false), noErr);
    ASSERT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
    const std::string path = pv::ae::SocketPath(pv::ae::kPixvaneSignature);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);

    // A well-formed request, made before the switch.
    AppleEvent e;
    // No target is needed, since the event is not passed to AESend but flattened and written to
    // the socket by hand.
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, kAutoGenerateReturnID, 0, &e), noErr);
    std::vector<UInt8> flat;
    ASSERT_EQ(pv::ae::FlattenDesc(e, flat, true), noErr);
    AEDisposeDesc(&e);
    std::vector<UInt8> frame = {'P', 'V', 'r', 'q', 0, 0, 0, 3, 0, 0, 0, 60};
    frame.insert(frame.end(), flat.begin(), flat.end());
    const UInt32 n = UInt32(frame.size());
    // The length goes in front, highest byte first, and does not count its own four bytes. With
    // 200 bytes of flattened event, n is 12 + 200 = 212 and the prefix is 0, 0, 0, 212.
    frame.insert(frame.begin(), {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Exit status 77 tells the parent to skip the test, as some containers forbid the
        // switch.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
        // The server may close the connection before the bytes are written. MSG_NOSIGNAL then
        // turns the broken pipe into an error; otherwise SIGPIPE would end the child, and the
        // parent would see status 100.
        send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        UInt8 buf[16];
        // An orderly close gives 0 and a reset gives -1, and both count as refusal. A single byte
        // of answer makes the test fail.
        const ssize_t got = recv(fd, buf, sizeof buf, 0);
        _exit(got <= 0 ? 0 : 4);  // closed without an answer
    }
    const int status = ServeUntilChildEnds(child, 20);
    if (status == 77) GTEST_SKIP() << "this machine does not allow switching to user 65534";
    EXPECT_EQ(status, 0);
    // Nothing reached the handler or the queue.
    EventRecord rec;
    // The loop above would have handled an event that came earlier, so the count of calls is
    // checked as well as the empty queue.
    EXPECT_FALSE(WaitNextEvent(highLevelEventMask, &rec, 0, nullptr));
    EXPECT_EQ(received.calls, 0);
}

TEST_F(AESocketTest, LaunchWaitsAndGivesUpWhenTheApplicationNeverAnswers) {
    pvtest::TempHome home;
    const std::string marker = home.path("started");
    const std::string program = home.path("silent app");
    // The script leaves its marker and ends without serving a signature, so the launch succeeds
    // but the application is never found.
    pvtest::WriteBytes(program, "#!/bin/sh\ntouch '" + marker + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    ProcessSerialNumber psn;
    {
        // The program's 7 s of waiting, looking every 50 ms, on a clock
        // that only moves when the wait sleeps.
        pvtest::FakeWaitClock clock;
        EXPECT_EQ(pv::ae::FindOrLaunchApplication(FourCC("PVt3"), program, &psn), procNotFound);
        EXPECT_EQ(clock.Elapsed(), std::chrono::milliseconds(7000));
    }
    // The program was started.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!pvtest::Exists(marker) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(pvtest::Exists(marker));
    // A program that cannot be started is reported as fnfErr, unlike procNotFound for one that
    // started but did not answer.
    EXPECT_EQ(pv::ae::FindOrLaunchApplication(FourCC("PVt3"), home.path("missing"), &psn), fnfErr);
    const std::string app = pv::ae::DefaultApplicationPath();
    EXPECT_EQ(app.substr(app.rfind('/')), "/pixvane");
}

// A program started to serve an event (FindOrLaunchApplication) finds the
// mark in its environment; one started plainly does not, even when the
// starting process carries the mark itself.
TEST_F(AESocketTest, OnlyAProgramStartedForAnEventCarriesTheMark) {
    pvtest::TempHome home;
    const std::string seen = home.path("seen");
    const std::string program = home.path("shows mark");
    // The shell prints "none" when the variable is unset or empty. The text goes into a side file
    // that is then renamed, so once the file "seen" exists its contents are complete and markOf
    // can read it at once.
    pvtest::WriteBytes(program, "#!/bin/sh\necho \"${" + std::string(pv::ae::kLaunchedForEventVariable) +
                                    ":-none}\" > '" + seen + ".part' && mv '" + seen + ".part' '" + seen + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    const char* const before = std::getenv(pv::ae::kLaunchedForEventVariable);
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // setenv has changed the variable.
    const std::string saved = before ? before : "";
    ::setenv(pv::ae::kLaunchedForEventVariable, "1", 1);
    // Runs one way of starting the program and returns what it wrote. The old result is removed
    // first, so the second run cannot read the answer of the first.
    auto markOf = [&](auto start) {
        ::unlink(seen.c_str());
        start();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!pvtest::Exists(seen) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return pvtest::Exists(seen) ? pvtest::ReadBytes(seen) : std::string("(did not run)");
    };
    // The mark is set in this process here, and a plain launch must still give "none": it has to
    // be taken out of the child's environment.
    EXPECT_EQ(markOf([&] {
                  FSSpec spec = pvtest::SpecOf(program);
                  LaunchParamBlockRec launch;
                  launch.launchControlFlags = launchContinue | launchNoFileFlags;
                  launch.launchAppSpec = &spec;
                  EXPECT_EQ(LaunchApplication(&launch), noErr);
              }),
              "none\n");
    ::unsetenv(pv::ae::kLaunchedForEventVariable);
    // Now this process has no mark, so the "1" can only come from the launch itself. The fake
    // clock spares the test the real wait for an application that never serves, and procNotFound
    // is the expected end.
    EXPECT_EQ(markOf([&] {
                  pvtest::FakeWaitClock clock;
                  ProcessSerialNumber psn;
                  EXPECT_EQ(pv::ae::FindOrLaunchApplication(FourCC("PVt4"), program, &psn), procNotFound);
              }),
              "1\n");
    // Restores the variable if it was set before the test. If it was not, the unsetenv above has
    // already left things as they were.
    if (before) ::setenv(pv::ae::kLaunchedForEventVariable, saved.c_str(), 1);
}

}  // namespace
