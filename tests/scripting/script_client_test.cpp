// pixvane-script against a running application: this test serves the
// application's socket with the own suite's handlers (their routines the
// recorders) while the client runs as a program of its own; its output,
// exit status, the first error stopping it, a bad script sending nothing,
// and --launch starting the application headless beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files_test_util.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "scripting/ScriptHandlers.h"
#include "scripting/ScriptOwnSuite.h"
#include "support/other_user_listener.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using pv::scripting::Recording;
using pv::scripting::WorkerRecording;

// The test process plays the application and the client is a child process, so both must make
// progress at once: Run starts the child and then answers its events in the same loop until it
// ends. The handlers installed in SetUp call the recording workers, which note their calls in
// Recording(), and Calls() turns these into a text to compare. SetUp does not start the server; a
// test does so itself, because whether the application is already running is part of what is
// tested.
class ScriptClient : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        for (const OwnSuiteHandler& h : OwnSuiteHandlers())
            AEInstallEventHandler(FourCC("PXVN"), h.id, h.handler, nullptr, false);
        Recording() = WorkerRecording();
        // The client runs from a folder of its own, beside a stand-in
        // "pixvane" that notes its arguments and its process id, then waits.
        bin = home.root() + "/bin";
        mkdir(bin.c_str(), 0700);
        // Working from a copy means that the program beside the client is the shell script written
        // below, and not the pixvane of the build folder.
        std::filesystem::copy_file(std::string(PV_BINARY_DIR) + "/pixvane-script", bin + "/pixvane-script");
        marker = home.root() + "/started";
        // The line is written to a .tmp file and then renamed, so once the marker exists it is
        // complete. The process id comes first, where TearDown parses it, and exec keeps that id
        // for the sleep, so killing it leaves no process behind.
        pvtest::WriteBytes(bin + "/pixvane",
                           "#!/bin/sh\necho \"$$ $*\" > '" + marker + ".tmp'\nmv '" + marker + ".tmp' '" + marker +
                               "'\nexec sleep 60\n");
        chmod((bin + "/pixvane").c_str(), 0700);
    }
    void TearDown() override {
        // The stand-in application, when it was started.
        const std::string started = pvtest::ReadBytes(marker);
        if (!started.empty()) {
            const pid_t pid = static_cast<pid_t>(std::stol(started));
            // kill with 0 or a negative number signals whole process groups, the test's own among
            // them, and 1 is init, so such values are passed over.
            if (pid > 1) kill(pid, SIGKILL);
        }
        // Server, handlers, driver, signature and recording outlive the fixture object, so they
        // are put back here or the next test would start with this one's state.
        pv::ae::StopServer();
        pv::ae::ResetHandlers();
        pv::ui::driver::Reset();
        pv::ae::SetProcessSignature(FourCC("????"));
        Recording() = WorkerRecording();
    }

    struct Outcome {
        // Stays -1 when the client had not ended by the deadline. 100 means a signal ended it, and
        // other values are its own exit status.
        int status = -1;
        std::string out, err;
    };

    // Runs the client over the script, serving events until it ends; with
    // startOnMark the server starts once the stand-in application has.
    Outcome Run(const std::string& script, std::vector<std::string> options = {}, bool startOnMark = false) {
        pvtest::WriteBytes(home.path("script.txt"), script);
        std::vector<std::string> args = {bin + "/pixvane-script"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(home.path("script.txt"));
        const std::string out = home.path("out.txt"), err = home.path("err.txt");
        // Output goes to files, not pipes, so a client that prints a lot cannot block on a full
        // pipe while this thread is busy with events.
        const pid_t child =
            pvtest::SpawnProcess(args, {.out = pvtest::Stream::File(out), .err = pvtest::Stream::File(err)});
        Outcome o;
        const auto deadline = Clock::now() + std::chrono::seconds(40);
        while (Clock::now() < deadline) {
            // Until the marker exists there is no server, so the client finds no application and
            // has to launch one. ServerRunning keeps later rounds of the loop from starting it
            // twice.
            if (startOnMark && !pv::ae::ServerRunning() && pvtest::Exists(marker))
                EXPECT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
            EventRecord rec;
            // With a sleep of 0 the call does not wait. After an event the loop starts over, so
            // the child's end is looked at when no event is waiting.
            if (WaitNextEvent(highLevelEventMask, &rec, 0, nullptr)) {
                AEProcessAppleEvent(&rec);
                continue;
            }
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A client that hangs is killed and then waited for, so that no zombie stays. The status
        // remains -1, which no test expects.
        if (o.status < 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        o.out = pvtest::ReadBytes(out);
        o.err = pvtest::ReadBytes(err);
        return o;
    }

    std::string Calls() const {
        std::string s;
        for (const std::string& c : Recording().calls) s += c + "\n";
        return s;
    }

    // Members are built before SetUp and destroyed after TearDown, so the recorders are in place
    // for the whole test and the marker file can still be read in TearDown.
    pv::scripting::ScopedWorkers workers{pv::scripting::RecordingWorkers()};
    pvtest::TempHome home;
    std::string bin, marker;
};

TEST_F(ScriptClient, PrintsEachResultAndSucceeds) {
    ASSERT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
    // This is the answer the recorder gives for srun, seen below as the second result line.
    Recording().running = true;
    const Outcome o = Run(
        "# scale and look\n"
        "PXVN scal window 1 xfac: 0.5 yfac: 0.25\n"
        "\n"
        "PXVN srun\n"
        "PXVN EXIF window 2 valu: 33434 desc: true\n"
        "PXVN newC\n"
        "PXVN stop   # no answer\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // Five events give five result lines, while the comment and the blank line give none. An event
    // without an answer still prints "none".
    EXPECT_EQ(o.out,
              "result: 0\n"
              "result: true\n"
              "result: \"meta\"\n"
              "result: window \"w3\"\n"
              "result: none\n");
    // The factors arrive in thousandths: 0.5 becomes 500 and 0.25 becomes 250. newC makes two
    // calls, the second one building the specifier printed as window "w3".
    EXPECT_EQ(Calls(),
              "AScale(w1,500,250,1)\nPasSlideshowRunning()\nPasGetEXIF(w2,33434,true)\nANewImageFromClipboard()\n"
              "MakeWindowSpecifier(w3,1)\nAStopSlidehow()\n");
    EXPECT_FALSE(pvtest::Exists(marker)) << "nothing is started while the application runs";
}

TEST_F(ScriptClient, StopsAtTheFirstError) {
    ASSERT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
    // Window 12 fails before its worker is called, so one AInvert is recorded, and the stop on the
    // third line is not sent.
    Outcome o = Run("PXVN inve window 1\nPXVN inve window 12\nPXVN stop\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "result: 0\nerror -1728: The event failed (error -1728).\n");
    EXPECT_EQ(Calls(), "AInvert(w1)\n") << "nothing after the failing event is sent";

    // A recorded text (Mac Roman) is printed as UTF-8; an event nobody
    // handles is an error too.
    Recording() = WorkerRecording();
    Recording().status = -1;
    // D2 and D3 are the curly quotes in Mac Roman; in the output they become the three-byte
    // sequences E2 80 9C and E2 80 9D.
    Recording().errorText = "\xD2PasConcatTIFF\xD3 is not available in this version";
    o = Run("PXVN conc file \"" + home.path("a.tif") + "\" dest: file \"" + home.path("b.tif") + "\"\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "error -1: \xE2\x80\x9CPasConcatTIFF\xE2\x80\x9D is not available in this version\n");
    o = Run("PXVN zzzz\n");
    EXPECT_EQ(o.status, 1);
    // rfind from position 0 tests the start of the text, leaving the wording after the number
    // open.
    EXPECT_EQ(o.out.rfind("error -1708: ", 0), 0u) << o.out;
}

TEST_F(ScriptClient, BadScriptOrCommandLineSendsNothing) {
    ASSERT_EQ(pv::ae::StartServer(pv::ae::kPixvaneSignature), noErr);
    Outcome o = Run("PXVN inve window 1\n\nPXVN scal window 1 xfac 0.5\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("script.txt:3: a second direct object"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(Recording().calls.empty());

    o = Run("PXVN inve window 1\n", {"--bogus"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("unknown option"), std::string::npos) << o.err;

    // --check prints the events without sending them.
    o = Run("PXVN rota window \"a\" angl: -90 # left\n", {"--check"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "1: 'PXVN' 'rota' window \"a\" 'angl': -90\n");
    EXPECT_TRUE(Recording().calls.empty());
}

TEST_F(ScriptClient, WithoutTheApplicationItFailsUnlessAskedToLaunch) {
    Outcome o = Run("PXVN srun\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "error -600: the application is not running (try --launch)\n");
    EXPECT_FALSE(pvtest::Exists(marker));

    // The server starts when the marker appears, so both events are answered by this process
    // although the client launched the shell script. The recorder's running flag is unset here,
    // hence "false".
    o = Run("PXVN srun\nPXVN inve window 1\n", {"--launch"}, true);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "result: false\nresult: 0\n");
    const std::string started = pvtest::ReadBytes(marker);
    EXPECT_NE(started.find(" --headless"), std::string::npos) << started;
}

// Another user's program at the socket is refused by the peer check, and the
// client says the connection was refused (not that the application is not
// running), naming that user.
TEST_F(ScriptClient, AConnectionRefusedByThePeerCheckIsSaidToBeRefused) {
    const std::string run = home.root() + "/run";
    // User 65534 must be able to pass through the home folder and to create the socket in run,
    // which the private modes would not allow.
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
    // This process starts no server here, so the other user's listener is the one the client meets
    // at the path.
    const Outcome o = Run("PXVN srun\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("the connection to " + path + " was refused"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("belongs to user 65534"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("not running"), std::string::npos) << o.out;
    EXPECT_TRUE(other.Stop()) << "the other user's listener: " << other.Ended();
}

}  // namespace
