// The event-handler table, AEProcessAppleEvent on events from the queue,
// replies with 'errn' and 'errs', AESend to this process, and the Process
// Manager calls about this process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/appleevents/AEProcess.h"
#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/files_test_util.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"

namespace {

// Runs events through the handler table in one process: the tests install Echo, Fails or
// FailsWithText, build an event addressed to this process and pass it to AESend or, by way of
// WaitNextEvent, to AEProcessAppleEvent. A handler's refcon points at a Seen on the test's stack,
// so handlers sharing one function are told apart by which Seen changed. The fixture empties the
// handler table after each test, because it outlives the test's locals. The last two tests need no
// handlers and check process lookup and launching.
constexpr AEEventClass kTestClass = FourCC("PVts");

// Echo fills this through its refcon. The defaults mean "never called", so a test that expects a
// handler to be passed over can look for calls still at 0.
struct Seen {
    int calls = 0;
    OSType id = 0;
    std::string direct;
    bool replyWasNull = false;
    bool currentWasThis = false;
};

std::string TextParam(const AppleEvent* e, AEKeyword key) {
    char buf[256];
    Size size = 0;
    if (AEGetParamPtr(e, key, typeUTF8Text, nullptr, buf, sizeof buf, &size) != noErr) return "<none>";
    return std::string(buf, std::size_t(std::min<Size>(size, sizeof buf)));
}

// Echoes the direct object with " pong" into the reply.
OSErr Echo(const AppleEvent* e, AppleEvent* reply, SRefCon refcon) {
    auto* seen = static_cast<Seen*>(refcon);
    ++seen->calls;
    AEGetAttributePtr(e, keyEventIDAttr, typeType, nullptr, &seen->id, 4, nullptr);
    seen->direct = TextParam(e, keyDirectObject);
    // A null reply means that the sender wants no answer. This must be noted before anything is
    // written, and the test of kAENoReply relies on it.
    seen->replyWasNull = reply->descriptorType == typeNull;
    AppleEvent current;
    // Compares the current event with the handler's own event by event id alone, which is enough
    // here because a test has one event in progress at a time. The descriptor received is the
    // handler's to dispose.
    AEGetTheCurrentEvent(&current);
    OSType currentID = 0;
    AEGetAttributePtr(&current, keyEventIDAttr, typeType, nullptr, &currentID, 4, nullptr);
    seen->currentWasThis = currentID == seen->id;
    AEDisposeDesc(&current);
    // Parameters can be put into a real reply event but not into a null descriptor, so the answer
    // is built just for a sender that asked for one.
    if (reply->descriptorType != typeNull) {
        const std::string answer = seen->direct + " pong";
        AEPutParamPtr(reply, keyDirectObject, typeUTF8Text, answer.data(), Size(answer.size()));
    }
    return noErr;
}

// Leaves the reply untouched, so the number and text the sender finds there must have been added
// by the dispatcher from the returned status.
OSErr Fails(const AppleEvent*, AppleEvent*, SRefCon) { return fnfErr; }

// Supplies its own error text and returns a status. The test then expects this text to survive
// while the dispatcher adds the number.
OSErr FailsWithText(const AppleEvent*, AppleEvent* reply, SRefCon) {
    const char* text = "No such picture.";
    AEPutParamPtr(reply, keyErrorString, typeChar, text, Size(std::strlen(text)));
    return -1728;
}

class AEDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
    }
    void TearDown() override {
        // The table still holds refcons that point at locals of the finished test body. An event
        // dispatched through them later would write to dead stack memory, so they are removed
        // before the next test starts.
        pv::ae::ResetHandlers();
        pv::ui::driver::Reset();
    }
    static OSErr MakeSelfEvent(AEEventID id, const std::string& direct, AppleEvent* e) {
        const ProcessSerialNumber self{0, kCurrentProcess};
        AEAddressDesc target;
        OSErr err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
        if (err == noErr) err = AECreateAppleEvent(kTestClass, id, &target, kAutoGenerateReturnID, 0, e);
        AEDisposeDesc(&target);
        if (err == noErr && !direct.empty())
            err = AEPutParamPtr(e, keyDirectObject, typeUTF8Text, direct.data(), Size(direct.size()));
        return err;
    }
    static std::string ReplyText(const AppleEvent& reply, AEKeyword key) { return TextParam(&reply, key); }
    // A reply without 'errn' counts as 0, the same as a reply that carries noErr. A test that
    // expects success therefore accepts both forms.
    static SInt32 ReplyErrn(const AppleEvent& reply) {
        SInt32 n = 0;
        if (AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &n, sizeof n, nullptr) != noErr) return 0;
        return n;
    }
};

TEST_F(AEDispatchTest, HandlerTableInstallsReplacesAndRemoves) {
    Seen a, b;
    ASSERT_EQ(AEInstallEventHandler(kTestClass, FourCC("ping"), NewAEEventHandlerUPP(Echo), &a, false), noErr);
    // Installing the same class and id again replaces the entry. The function is the same both
    // times, so the refcon, now &b, is what proves the replacement.
    ASSERT_EQ(AEInstallEventHandler(kTestClass, FourCC("ping"), NewAEEventHandlerUPP(Echo), &b, false), noErr);
    AEEventHandlerUPP proc = nullptr;
    SRefCon refcon = nullptr;
    ASSERT_EQ(AEGetEventHandler(kTestClass, FourCC("ping"), &proc, &refcon, false), noErr);
    EXPECT_EQ(proc, &Echo);
    EXPECT_EQ(refcon, &b);
    // Removal names the handler it expects to find. With a different function the call fails and
    // the entry stays, which the successful removal with Echo on the next line shows.
    EXPECT_EQ(AERemoveEventHandler(kTestClass, FourCC("ping"), Fails, false), errAEHandlerNotFound);
    EXPECT_EQ(AERemoveEventHandler(kTestClass, FourCC("ping"), Echo, false), noErr);
    EXPECT_EQ(AEGetEventHandler(kTestClass, FourCC("ping"), &proc, &refcon, false), errAEHandlerNotFound);
    EXPECT_EQ(AEInstallEventHandler(kTestClass, FourCC("ping"), nullptr, nullptr, false), paramErr);
}

TEST_F(AEDispatchTest, SendToSelfDispatchesWithTheWildcardOrder) {
    // One Seen for each level of the table: exact class and id, this class with any id, and any
    // class with any id. All three entries match 'ping', so the counts show which one was
    // preferred.
    Seen exact, anyID, any;
    ASSERT_EQ(AEInstallEventHandler(kTestClass, FourCC("ping"), Echo, &exact, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(kTestClass, typeWildCard, Echo, &anyID, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(typeWildCard, typeWildCard, Echo, &any, false), noErr);
    struct Row {
        AEEventID id;
        Seen* expected;
    };
    // 'ping' has an exact entry and must take it; 'othr' has none and falls to the entry for its
    // class with any id. Each Seen is used by one row, so a count of 1 holds without resetting.
    for (const Row& row : {Row{FourCC("ping"), &exact}, Row{FourCC("othr"), &anyID}}) {
        AppleEvent e, reply;
        ASSERT_EQ(MakeSelfEvent(row.id, "hi", &e), noErr);
        // For an event to this process the handler has run by the time AESend returns. No event
        // loop turns in between, so the expectations below can read the Seen at once.
        ASSERT_EQ(AESend(&e, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
        EXPECT_EQ(row.expected->calls, 1);
        EXPECT_EQ(row.expected->direct, "hi");
        EXPECT_TRUE(row.expected->currentWasThis);
        EXPECT_EQ(ReplyText(reply, keyDirectObject), "hi pong");
        EXPECT_EQ(ReplyErrn(reply), 0);
        OSType id = 0;
        ASSERT_EQ(AEGetAttributePtr(&reply, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr), noErr);
        EXPECT_EQ(id, kAEAnswer);
        AEDisposeDesc(&e);
        AEDisposeDesc(&reply);
    }
    // Any class with any id takes another class's event.
    AppleEvent e;
    const ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc target;
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target), noErr);
    ASSERT_EQ(AECreateAppleEvent(FourCC("othr"), FourCC("evnt"), &target, kAutoGenerateReturnID, 0, &e), noErr);
    ASSERT_EQ(AESend(&e, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    // Exactly 1 also shows that neither event in the loop above reached the fully wild entry.
    EXPECT_EQ(any.calls, 1);
    EXPECT_TRUE(any.replyWasNull);
    AEDisposeDesc(&e);
    AEDisposeDesc(&target);
    // Outside a handler there is no current event.
    AppleEvent current;
    ASSERT_EQ(AEGetTheCurrentEvent(&current), noErr);
    EXPECT_EQ(current.descriptorType, typeNull);
}

TEST_F(AEDispatchTest, RepliesCarryErrnAndErrs) {
    ASSERT_EQ(AEInstallEventHandler(kTestClass, FourCC("fail"), Fails, nullptr, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(kTestClass, FourCC("txt "), FailsWithText, nullptr, false), noErr);
    struct Row {
        AEEventID id;
        OSErr send;
        SInt32 errn;
        std::string errs;
    };
    // A handler's failure is not a failure to send: AESend gives noErr and the status travels in
    // the reply. With no handler at all, as for 'none', AESend returns the error too.
    // FailsWithText keeps its own words, while the other two rows get the standard text for their
    // number.
    for (const Row& row : {Row{FourCC("fail"), noErr, fnfErr, pv::ae::ErrorText(fnfErr)},
                           Row{FourCC("txt "), noErr, -1728, "No such picture."},
                           Row{FourCC("none"), errAEEventNotHandled, errAEEventNotHandled,
                               pv::ae::ErrorText(errAEEventNotHandled)}}) {
        AppleEvent e, reply;
        ASSERT_EQ(MakeSelfEvent(row.id, "", &e), noErr);
        EXPECT_EQ(AESend(&e, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), row.send);
        EXPECT_EQ(ReplyErrn(reply), row.errn);
        EXPECT_EQ(ReplyText(reply, keyErrorString), row.errs);
        AEDisposeDesc(&e);
        AEDisposeDesc(&reply);
    }
}

TEST_F(AEDispatchTest, SendChecksModeEventAndAddress) {
    AppleEvent e, reply;
    ASSERT_EQ(MakeSelfEvent(FourCC("ping"), "", &e), noErr);
    EXPECT_EQ(AESend(&e, &reply, 0, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), errAEUnknownSendMode);
    AEDesc notEvent;
    AECreateList(nullptr, 0, false, &notEvent);
    // The mode is valid this time, so the refusal can come from the descriptor alone: a plain list
    // is not an Apple event.
    EXPECT_EQ(AESend(&notEvent, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
              errAENotAppleEvent);
    AEDisposeDesc(&notEvent);
    AEDisposeDesc(&e);
    // No address, an unknown address type, a process that does not run, a
    // signature nobody serves.
    pvtest::TempHome home;
    struct Row {
        DescType type;
        std::vector<UInt8> data;
        OSErr status;
    };
    // The low half of a process number is the process id, as ThisProcessIsCurrentAndFront checks.
    // 0x7FFFFFF0 lies far above the largest id Linux hands out, so no running process can match
    // it.
    const ProcessSerialNumber gone{0, 0x7FFFFFF0};
    std::vector<UInt8> goneBytes(sizeof gone);
    std::memcpy(goneBytes.data(), &gone, sizeof gone);
    const OSType nobody = FourCC("NoBd");
    std::vector<UInt8> nobodyBytes(4);
    std::memcpy(nobodyBytes.data(), &nobody, 4);
    // The first two rows fail on the kind of address, before any process is looked for. The last
    // two have a known kind with well-formed data and fail because nobody is there.
    for (const Row& row : {Row{typeNull, {}, errAEUnknownAddressType}, Row{FourCC("????"), {1}, errAEUnknownAddressType},
                           Row{typeProcessSerialNumber, goneBytes, procNotFound},
                           Row{typeApplSignature, nobodyBytes, procNotFound}}) {
        AEAddressDesc target;
        ASSERT_EQ(AECreateDesc(row.type, row.data.data(), Size(row.data.size()), &target), noErr);
        AppleEvent ev;
        ASSERT_EQ(AECreateAppleEvent(kTestClass, FourCC("ping"), &target, kAutoGenerateReturnID, 0, &ev), noErr);
        // The time-out is in ticks of a sixtieth of a second, so 60 limits a wait to about one
        // second. The expected errors concern the address and not the time-out.
        EXPECT_EQ(AESend(&ev, &reply, kAEWaitReply, kAENormalPriority, 60, nullptr, nullptr), row.status);
        AEDisposeDesc(&ev);
        AEDisposeDesc(&target);
    }
}

TEST_F(AEDispatchTest, QueuedEventsAndQueuedRepliesGoThroughTheEventLoop) {
    Seen seen;
    ASSERT_EQ(AEInstallEventHandler(kTestClass, FourCC("ping"), Echo, &seen, false), noErr);
    // A queued reply arrives as 'aevt'/'ansr' through WaitNextEvent.
    AppleEvent e, reply;
    ASSERT_EQ(MakeSelfEvent(FourCC("ping"), "queued", &e), noErr);
    // Echo runs during this call, but its answer goes into the event queue. The reply descriptor
    // therefore stays null, and the text has to be fetched through WaitNextEvent.
    ASSERT_EQ(AESend(&e, &reply, kAEQueueReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    EXPECT_EQ(reply.descriptorType, typeNull);
    AEDisposeDesc(&e);
    Seen answer;
    // Installing this after the send is early enough, since the handler is looked up when the
    // queued reply is processed. Echo then reads the reply's direct object as if it were a
    // request's, which yields "queued pong".
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEAnswer, Echo, &answer, false), noErr);
    EventRecord rec;
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &rec, 0, nullptr));
    ASSERT_EQ(rec.what, kHighLevelEvent);
    EXPECT_EQ(rec.message, EventMessage(kCoreEventClass));
    EXPECT_EQ(AEProcessAppleEvent(&rec), noErr);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.direct, "queued pong");

    // A bare high-level event without an envelope is dispatched as an event
    // without parameters; one nobody handles says so.
    pv::ui::PostHighLevelEvent(kTestClass, FourCC("ping"), {});
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &rec, 0, nullptr));
    EXPECT_EQ(AEProcessAppleEvent(&rec), noErr);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.direct, "<none>");
    pv::ui::PostHighLevelEvent(kTestClass, FourCC("nope"), {1, 2, 3});
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &rec, 0, nullptr));
    EXPECT_EQ(AEProcessAppleEvent(&rec), errAEEventNotHandled);
    // Everything else in the record stays as it was, so the kind of event alone causes the
    // refusal.
    rec.what = keyDown;
    EXPECT_EQ(AEProcessAppleEvent(&rec), errAENotAppleEvent);
    EXPECT_EQ(AEProcessAppleEvent(nullptr), errAENotAppleEvent);
}

TEST_F(AEDispatchTest, ThisProcessIsCurrentAndFront) {
    ProcessSerialNumber current, front;
    ASSERT_EQ(GetCurrentProcess(&current), noErr);
    ASSERT_EQ(GetFrontProcess(&front), noErr);
    Boolean same = false;
    ASSERT_EQ(SameProcess(&current, &front, &same), noErr);
    EXPECT_TRUE(same);
    const ProcessSerialNumber self{0, kCurrentProcess};
    // The kCurrentProcess form and the full number with the process id must compare equal,
    // although their fields differ.
    ASSERT_EQ(SameProcess(&current, &self, &same), noErr);
    EXPECT_TRUE(same);
    EXPECT_EQ(current.lowLongOfPSN, UInt32(::getpid()));
    pv::ae::SetProcessSignature(FourCC("PXVN"));
    Str31 name;
    FSSpec app;
    ProcessInfoRec info;
    // The name and the file are written through pointers into the caller's storage, so both
    // variables must live as long as info is used.
    info.processName = name.data;
    info.processAppSpec = &app;
    ASSERT_EQ(GetProcessInformation(&self, &info), noErr);
    EXPECT_EQ(info.processSignature, FourCC("PXVN"));
    EXPECT_EQ(info.processType, FourCC("APPL"));
    // The name comes from the running program, so this test depends on the test binary being
    // called pixvane_tests.
    EXPECT_EQ(name.view(), "pixvane_tests");
    std::string appPath;
    ASSERT_EQ(pv::files::SpecToPath(app, appPath), noErr);
    EXPECT_EQ(appPath.substr(appPath.rfind('/') + 1), "pixvane_tests");
    const ProcessSerialNumber gone{0, 0x7FFFFFF0};
    EXPECT_EQ(GetProcessInformation(&gone, &info), procNotFound);
    // kNoProcess starts the walk through the processes, and the first step must arrive at this
    // one.
    ProcessSerialNumber walk{0, kNoProcess};
    ASSERT_EQ(GetNextProcess(&walk), noErr);
    EXPECT_EQ(walk.lowLongOfPSN, current.lowLongOfPSN);
    // The signature belongs to the whole process and this fixture's TearDown does not reset it, so
    // it is put back here for later tests.
    pv::ae::SetProcessSignature(FourCC("????"));
}

TEST_F(AEDispatchTest, LaunchApplicationSpawnsWithoutAShell) {
    pvtest::TempHome home;
    // A name a shell would take apart; the program proves it ran by
    // writing a marker file.
    const std::string marker = home.path("ran");
    const std::string program = home.path("it's a $(program); x");
    pvtest::WriteBytes(program, "#!/bin/sh\necho ok > '" + marker + "'\n");
    // The file needs its execute bit before it can be launched; the second half of the test shows
    // that without it the launch ends in permErr.
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    FSSpec spec = pvtest::SpecOf(program);
    LaunchParamBlockRec launch;
    launch.launchControlFlags = launchContinue | launchNoFileFlags;
    launch.launchAppSpec = &spec;
    ASSERT_EQ(LaunchApplication(&launch), noErr);
    EXPECT_NE(launch.launchProcessSN.lowLongOfPSN, 0u);
    // The shell makes the file before it writes into it: wait for the text.
    for (int i = 0; i < 1000 && !(pvtest::Exists(marker) && pvtest::ReadBytes(marker) == "ok\n"); ++i) usleep(10000);
    EXPECT_EQ(pvtest::ReadBytes(marker), "ok\n");

    // Three failures that must stay distinct: a file that exists but may not be executed gives
    // permErr, a file that is not there gives fnfErr, and no file given at all gives paramErr.
    const std::string plain = home.path("not executable");
    pvtest::WriteBytes(plain, "x");
    FSSpec plainSpec = pvtest::SpecOf(plain);
    launch.launchAppSpec = &plainSpec;
    EXPECT_EQ(LaunchApplication(&launch), permErr);
    FSSpec missing = pvtest::SpecOf(home.path("missing"));
    launch.launchAppSpec = &missing;
    EXPECT_EQ(LaunchApplication(&launch), fnfErr);
    launch.launchAppSpec = nullptr;
    EXPECT_EQ(LaunchApplication(&launch), paramErr);
}

}  // namespace
