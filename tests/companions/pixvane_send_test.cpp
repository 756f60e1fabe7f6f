// pixvane-send, the program behind the desktop entry's and the file
// managers' actions: its command line, the event it makes, and the program
// against a running application, a stopped one, another user's socket and
// an application that never appears.
#include <gtest/gtest.h>

#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/CompanionSend.h"
#include "platform/files_test_util.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "support/other_user_listener.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using pv::ae::companion::SendRequest;

// Names a shell or a careless argument rule would mangle.
const std::vector<std::string> kHostileNames = {"it's \"quoted\".jpg", "$(touch pwned).png", "two  spaces .tif",
                                                "-rf", "ünïcödé;&|.gif"};

struct Arrived {
    int events = 0;
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    std::vector<std::string> files;
    std::string action;
};

std::string PathOf(const AEDesc& list, long i) {
    char buf[4096];
    Size size = 0;
    DescType type = 0;
    AEKeyword key = 0;
    if (AEGetNthPtr(&list, i, typeFileURL, &key, &type, buf, sizeof buf, &size) != noErr) return "?";
    std::string url(buf, std::size_t(std::min<Size>(size, sizeof buf)));
    // file:///… with %XX escapes.
    std::string path;
    for (std::size_t k = 7; k < url.size(); ++k) {
        if (url[k] == '%' && k + 2 < url.size()) {
            path += char(std::stoi(url.substr(k + 1, 2), nullptr, 16));
            k += 2;
        } else {
            path += url[k];
        }
    }
    return path;
}

OSErr Record(const AppleEvent* e, AppleEvent*, SRefCon refcon) {
    auto* a = static_cast<Arrived*>(refcon);
    ++a->events;
    AEGetAttributePtr(e, keyEventClassAttr, typeType, nullptr, &a->eventClass, 4, nullptr);
    AEGetAttributePtr(e, keyEventIDAttr, typeType, nullptr, &a->eventID, 4, nullptr);
    AEDescList list;
    if (AEGetParamDesc(e, keyDirectObject, typeAEList, &list) != noErr) return noErr;
    long count = 0;
    AECountItems(&list, &count);
    for (long i = 1; i <= count; ++i) {
        AEKeyword key = 0;
        AEDesc item;
        if (AEGetNthDesc(&list, i, typeWildCard, &key, &item) == noErr) {
            EXPECT_EQ(item.descriptorType, typeAlias);
            AEDisposeDesc(&item);
        }
        a->files.push_back(PathOf(list, i));
    }
    AEDisposeDesc(&list);
    DescType type = 0;
    Size size = 0;
    if (AESizeOfParam(e, FourCC("Acti"), &type, &size) == noErr) {
        EXPECT_EQ(type, typeFSRef);
        AEDesc action;
        AEGetParamDesc(e, FourCC("Acti"), typeWildCard, &action);
        AEDescList one;
        AECreateList(nullptr, 0, false, &one);
        AEPutDesc(&one, 0, &action);
        a->action = PathOf(one, 1);
        AEDisposeDesc(&one);
        AEDisposeDesc(&action);
    }
    return noErr;
}

class PixvaneSend : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        for (const auto& c : pv::ae::companion::Commands())
            AEInstallEventHandler(c.eventClass, c.eventID, Record, &arrived, false);
        // The sender runs from a folder of its own, beside a stand-in
        // "pixvane" that only leaves a mark when it is started.
        bin = home.root() + "/bin";
        mkdir(bin.c_str(), 0700);
        std::filesystem::copy_file(std::string(PV_BINARY_DIR) + "/pixvane-send", bin + "/pixvane-send");
        marker = home.root() + "/started";
        pvtest::WriteBytes(bin + "/pixvane", "#!/bin/sh\n: > '" + marker + "'\n");
        chmod((bin + "/pixvane").c_str(), 0700);
        for (const std::string& n : kHostileNames) pvtest::WriteBytes(home.path(n), std::string("x"));
    }
    void TearDown() override {
        pv::ae::StopServer();
        pv::ae::ResetHandlers();
        pv::ui::driver::Reset();
        pv::ae::SetProcessSignature(FourCC("????"));
    }

    pid_t StartSender(const std::vector<std::string>& args) {
        std::vector<std::string> all = {bin + "/pixvane-send"};
        all.insert(all.end(), args.begin(), args.end());
        return pvtest::SpawnProcess(all, {.err = pvtest::Stream::Null()});
    }
    // Serves events until the sender ends; with startOnMark, the server
    // starts only once the stand-in application has been started.
    int Serve(pid_t child, bool startOnMark) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            if (startOnMark && !pv::ae::ServerRunning() && pvtest::Exists(marker))
                EXPECT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
            EventRecord rec;
            if (WaitNextEvent(highLevelEventMask, &rec, 0, nullptr)) {
                AEProcessAppleEvent(&rec);
                continue;
            }
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                // What was queued just before the end.
                while (WaitNextEvent(highLevelEventMask, &rec, 0, nullptr)) AEProcessAppleEvent(&rec);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }
    std::vector<std::string> HostilePaths() const {
        std::vector<std::string> out;
        for (const std::string& n : kHostileNames) out.push_back(home.path(n));
        return out;
    }

    pvtest::TempHome home;
    Arrived arrived;
    std::string bin, marker;
};

TEST(PixvaneSendArguments, CommandsOptionsAndFiles) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        OSType eventID;
        std::size_t files;
        bool action;
    } const cases[] = {
        {{"open", "/a", "/b"}, true, FourCC("odoc"), 2, false},
        {{"brow", "/a"}, true, FourCC("brow"), 1, false},
        {{"slid"}, true, FourCC("slid"), 0, false},
        {{"icon", "--", "-rf"}, true, FourCC("icon"), 1, false},
        {{"rsrc", "--", "--action", "x"}, true, FourCC("rsrc"), 2, false},
        {{"conv", "--action", "/act", "/a"}, true, FourCC("conv"), 1, true},
        {{"conv", "--action=/act", "/a"}, true, FourCC("conv"), 1, true},
        {{"conv", "/a"}, false, 0, 0, false},
        {{"conv", "--action", "/x", "--action", "/y", "/a"}, false, 0, 0, false},
        {{"conv", "--action"}, false, 0, 0, false},
        {{"meta", "--action", "/x", "/a"}, false, 0, 0, false},
        {{"meta", "-rf"}, false, 0, 0, false},
        {{"front", "--", "/a"}, true, 0, 1, false},
        {{"front", "--action", "/x", "/a"}, false, 0, 0, false},
        {{"delete", "/a"}, false, 0, 0, false},
        {{}, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SendRequest r;
        std::string problem;
        const OSErr err = pv::ae::companion::ParseArguments(c.args, r, problem);
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(err == noErr, c.ok) << label << ": " << problem;
        if (!c.ok) {
            EXPECT_FALSE(problem.empty());
            continue;
        }
        EXPECT_EQ(r.eventID, c.eventID) << label;
        EXPECT_EQ(r.files.size(), c.files) << label;
        EXPECT_EQ(!r.actionFile.empty(), c.action) << label;
    }
    // Relative names become absolute, in order.
    SendRequest r;
    std::string problem;
    ASSERT_EQ(pv::ae::companion::ParseArguments({"open", "b c", "--", "-a"}, r, problem), noErr);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(r.files, (std::vector<std::string>{cwd + "/b c", cwd + "/-a"}));
}

TEST_F(PixvaneSend, RunningApplicationGetsTheEventAndNothingIsStarted) {
    ASSERT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
    std::vector<std::string> args = {"brow", "--"};
    const std::vector<std::string> files = HostilePaths();
    args.insert(args.end(), files.begin(), files.end());
    args.push_back(home.path("missing file"));
    // The files there are sent; the missing one makes the status 3.
    EXPECT_EQ(Serve(StartSender(args), false), 3);
    EXPECT_FALSE(pvtest::Exists(marker)) << "a second application was started";
    EXPECT_EQ(arrived.events, 1);
    EXPECT_EQ(arrived.eventID, FourCC("brow"));
    EXPECT_EQ(arrived.files, files) << "exactly the names, in order; the missing one left out";
    EXPECT_FALSE(pvtest::Exists(home.path("pwned")));

    // The batch command carries its action file.
    pvtest::WriteBytes(home.path("My Action"), std::string("a"));
    arrived = Arrived();
    EXPECT_EQ(Serve(StartSender({"conv", "--action", home.path("My Action"), home.path("-rf")}), false), 0);
    EXPECT_EQ(arrived.eventClass, FourCC("PXVN"));
    EXPECT_EQ(arrived.eventID, FourCC("conv"));
    EXPECT_EQ(arrived.action, home.path("My Action"));
    EXPECT_EQ(arrived.files, std::vector<std::string>{home.path("-rf")});
}

TEST_F(PixvaneSend, StoppedApplicationIsStartedAndThenGetsTheEvent) {
    const std::vector<std::string> files = HostilePaths();
    std::vector<std::string> args = {"open", "--"};
    args.insert(args.end(), files.begin(), files.end());
    EXPECT_EQ(Serve(StartSender(args), true), 0);
    EXPECT_TRUE(pvtest::Exists(marker));
    EXPECT_EQ(arrived.events, 1);
    EXPECT_EQ(arrived.eventClass, kCoreEventClass);
    EXPECT_EQ(arrived.eventID, kAEOpenDocuments);
    EXPECT_EQ(arrived.files, files);
}

// "front", the Batch menu's item when there is no action file, starts a
// stopped application and sends a running one nothing.
TEST_F(PixvaneSend, FrontStartsTheApplicationAndSendsNothing) {
    // Any event at all is counted.
    AEInstallEventHandler(typeWildCard, typeWildCard, Record, &arrived, false);
    const std::vector<std::string> files = HostilePaths();
    std::vector<std::string> args = {"front", "--"};
    args.insert(args.end(), files.begin(), files.end());
    EXPECT_EQ(Serve(StartSender(args), true), 0);
    EXPECT_TRUE(pvtest::Exists(marker)) << "the application was not started";
    EXPECT_EQ(arrived.events, 0);
    ::unlink(marker.c_str());
    EXPECT_EQ(Serve(StartSender(args), false), 0);
    EXPECT_FALSE(pvtest::Exists(marker)) << "a second application was started";
    EXPECT_EQ(arrived.events, 0);
    // With nothing selected that exists, nothing is started.
    pv::ae::StopServer();
    EXPECT_EQ(Serve(StartSender({"front", home.path("gone.jpg")}), false), 3);
    EXPECT_FALSE(pvtest::Exists(marker));
}

TEST_F(PixvaneSend, EmptyFileListStartsNothing) {
    EXPECT_EQ(Serve(StartSender({"meta", home.path("gone.jpg")}), false), 3);
    EXPECT_EQ(Serve(StartSender({"slid"}), false), 3);
    EXPECT_EQ(Serve(StartSender({"conv", "--action"}), false), 2);
    EXPECT_FALSE(pvtest::Exists(marker));
}

// A file that does not exist is an error: alone, the sender says so and
// ends with status 3 without starting anything; beside files that exist,
// those are sent and the run still ends with status 3 naming the missing one.
TEST_F(PixvaneSend, AMissingFileIsAnError) {
    const pvtest::ProcessResult alone = pvtest::RunProcess({bin + "/pixvane-send", "open", home.path("missing.png")},
                                                           {.err = pvtest::Stream::Capture()});
    EXPECT_EQ(alone.ExitCode(), 3);
    EXPECT_NE(alone.err.find("no such file: " + home.path("missing.png")), std::string::npos) << alone.err;
    EXPECT_FALSE(pvtest::Exists(marker));

    ASSERT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
    const std::string there = home.path(kHostileNames[0]);
    EXPECT_EQ(Serve(StartSender({"open", there, home.path("missing.png")}), false), 3);
    EXPECT_EQ(arrived.files, std::vector<std::string>{there});
}

// A socket folder that cannot be used (the per-user folder in the temporary
// folder made by another user, or not private, or no folder; a runtime
// folder of another user) is named with what is wrong with it; nothing is
// started (no program is left waiting for a socket it cannot make), and the
// sender ends at once with status 4.
TEST_F(PixvaneSend, AnUnusableSocketFolderIsNamedAndNothingIsStarted) {
    const std::string perUser = home.root() + "/tmp/pixvane-" + std::to_string(geteuid());
    const std::string othersRuntime = home.root() + "/others-run";
    struct Case {
        const char* label;
        std::function<bool()> make;  // false: cannot be made here (not root)
        bool runtime;
        std::string says;
    } const cases[] = {
        {"per-user folder of another user",
         [&] { return mkdir(perUser.c_str(), 0700) == 0 && geteuid() == 0 && chown(perUser.c_str(), 65534, 65534) == 0; },
         false, "the socket folder " + perUser + " belongs to user 65534"},
        {"per-user folder open to others", [&] { return mkdir(perUser.c_str(), 0700) == 0 && chmod(perUser.c_str(), 0755) == 0; },
         false, "the socket folder " + perUser + " is open to other users (mode 0755"},
        {"per-user name taken by a file", [&] { pvtest::WriteBytes(perUser, std::string("x")); return true; }, false,
         "the socket folder " + perUser + " is not a folder"},
        {"runtime folder of another user",
         [&] {
             return mkdir(othersRuntime.c_str(), 0700) == 0 && geteuid() == 0 &&
                    chown(othersRuntime.c_str(), 65534, 65534) == 0;
         },
         true, "the runtime folder " + othersRuntime + " (XDG_RUNTIME_DIR) belongs to user 65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(perUser);
        std::filesystem::remove_all(othersRuntime);
        if (!c.make()) {
            EXPECT_NE(geteuid(), 0u) << "could not be set up";
            continue;  // another user's folder needs root
        }
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) environment.emplace_back(*e);
        if (c.runtime) environment.push_back("XDG_RUNTIME_DIR=" + othersRuntime);
        const auto start = Clock::now();
        const pvtest::ProcessResult r =
            pvtest::RunProcess({bin + "/pixvane-send", "open", home.path(kHostileNames[0])},
                               {.err = pvtest::Stream::Capture(), .environment = &environment});
        EXPECT_EQ(r.ExitCode(), 4) << r.err;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << "it waited for an application";
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("did not start"), std::string::npos) << r.err;
        EXPECT_FALSE(pvtest::Exists(marker)) << "a program was started";
    }
    std::filesystem::remove_all(perUser);
    std::filesystem::remove_all(othersRuntime);
}

// Another user's socket where ours would be is not talked to: the sender
// starts the application instead, and when that never appears it fails.
TEST_F(PixvaneSend, AnotherUsersSocketIsRefusedAndAnAbsentApplicationFails) {
    if (geteuid() != 0) GTEST_SKIP() << "a socket of another user needs root";
    const std::string run = home.root() + "/run";
    ASSERT_EQ(chmod(home.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(run.c_str(), 0777), 0);
    const std::string path = run + "/pixvane-PXVN.sock";
    pvtest::OtherUserListener other;
    switch (other.Start(path)) {
        case pvtest::OtherUserListener::Started::yes: break;
        case pvtest::OtherUserListener::Started::noRoot: GTEST_SKIP() << "a socket of another user needs root";
        case pvtest::OtherUserListener::Started::noUser: GTEST_SKIP() << "user 65534 not available";
        case pvtest::OtherUserListener::Started::failed: FAIL() << "the other user's listener did not start";
    }
    // The stand-in application never serves: after 1, 2 and 4 s the sender gives up.
    const auto start = Clock::now();
    const std::string errors = home.root() + "/sender-errors";
    const pid_t sender = pvtest::SpawnProcess({bin + "/pixvane-send", "open", home.path(kHostileNames[0])},
                                              {.err = pvtest::Stream::File(errors)});
    EXPECT_EQ(Serve(sender, false), 4);
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(6));
    EXPECT_TRUE(pvtest::Exists(marker)) << "the application was started";
    // The refusal is said as such, with the other user's number.
    const std::string said = pvtest::ReadBytes(errors);
    EXPECT_NE(said.find("the connection to " + path + " was refused"), std::string::npos) << said;
    EXPECT_NE(said.find("belongs to user 65534"), std::string::npos) << said;
    EXPECT_TRUE(other.Stop()) << "the other user's listener: " << other.Ended();
    EXPECT_EQ(arrived.events, 0);
}

}  // namespace
