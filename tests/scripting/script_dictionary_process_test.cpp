// The scripting dictionary of a running build/pixvane, reached over its
// socket from this test process: count windows answers a number, a make
// then answers the new window, and asking for the name of a window that
// does not exist answers -1728 with a text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/appleevents/AEObjects.h"
#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/files/Files.h"
#include "prefs/prefs_test_support.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace scframe_process_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test gets an application process of its own, started by Launch with a private home, config,
// data and runtime folder under root_. This process sets XDG_RUNTIME_DIR to the same runtime
// folder, which is how both sides meet at one socket. Events are built and sent by Send, which
// waits for the reply. TearDown asks the application to quit, kills it if it stays, and then
// removes the folder.
class ScriptDictionaryProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a literal.
        char tmpl[] = "/tmp/pv-scdict-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        for (const char* d : {"home", "config", "data", "run"}) fs::create_directories(root_ + "/" + d);
        ::chmod((root_ + "/run").c_str(), 0700);
        // Must come before WaitForSocket and the first Send, since this process looks for the
        // application through the same variable. runtime_ puts the former value back.
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        Launch();
        ASSERT_TRUE(WaitForSocket()) << Stderr();
    }
    void TearDown() override {
        // Quit is sent again in each round until the process is gone: up to 40 rounds with 12
        // waits of 20 ms, so about 240 ms of waiting a round and 9.6 s in all, besides the time
        // the sends take.
        for (int attempt = 0; pid_ > 0 && attempt < 40; ++attempt) {
            AppleEvent reply;
            Send(kCoreEventClass, kAEQuitApplication, [](AppleEvent&) {}, reply);
            AEDisposeDesc(&reply);
            for (int i = 0; i < 12 && pid_ > 0; ++i) {
                int status = 0;
                // Setting pid_ to -1 ends both loops and keeps the kill below from reaching a
                // process that has since been given the same id.
                if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
                else std::this_thread::sleep_for(20ms);
            }
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // The overload with an error code does not throw when something cannot be removed.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The assertions in here return from Launch alone. SetUp goes on to WaitForSocket, which then
    // fails after its time is up.
    void Launch() {
        const std::string binary = std::string(PV_BINARY_DIR) + "/pixvane";
        ASSERT_TRUE(fs::exists(binary)) << binary;
        // This list is the whole environment of the application; nothing else is passed on from
        // the test process.
        std::vector<std::string> env = {"HOME=" + root_ + "/home", "XDG_CONFIG_HOME=" + root_ + "/config",
                                        "XDG_DATA_HOME=" + root_ + "/data", "XDG_RUNTIME_DIR=" + root_ + "/run",
                                        "PATH=/usr/bin:/bin",
                                        std::string(pv::ae::kLaunchedForEventVariable) + "=1"};
        std::vector<char*> envp;
        // envp holds pointers into the strings of env, so env must not be changed or destroyed
        // before posix_spawn. The list ends with a null pointer, as exec requires.
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = binary;
        char* argv[] = {arg0.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The application's error output is kept in a file because Stderr() adds it to the
        // messages of failing assertions.
        posix_spawn_file_actions_addopen(&actions, 2, (root_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // posix_spawn returns the error number itself and does not use errno. pid_ is the process
        // TearDown ends.
        ASSERT_EQ(posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // Asks every 20 ms for up to 20 s. The file alone is not enough: the application must also be
    // found by its signature before events can be sent to it.
    bool WaitForSocket() {
        for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
            ProcessSerialNumber psn;
            if (fs::exists(root_ + "/run/pixvane-PXVN.sock") &&
                pv::ae::FindApplication(pv::ae::kPixvaneSignature, &psn) == noErr)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The result tells whether the event was sent and a reply came back. An error of the handler
    // is found in the reply under keyErrorNumber, so a call may return noErr for a request that
    // failed. fill adds the parameters and runs only when the event could be created; the caller
    // disposes the reply.
    template <typename Fill>
    static OSErr Send(AEEventClass cls, AEEventID id, Fill fill, AppleEvent& reply) {
        const OSType signature = pv::ae::kPixvaneSignature;
        AEAddressDesc target;
        AECreateDesc(typeApplSignature, &signature, sizeof signature, &target);
        AppleEvent event;
        OSErr err = AECreateAppleEvent(cls, id, &target, kAutoGenerateReturnID, kAnyTransactionID, &event);
        if (err == noErr) fill(event);
        // The time limit is in ticks of a sixtieth of a second, so 1800 is 30 seconds.
        if (err == noErr) err = AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 1800, nullptr, nullptr);
        AEDisposeDesc(&event);
        AEDisposeDesc(&target);
        return err;
    }

    std::string Stderr() const {
        std::ifstream in(root_ + "/stderr.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static SInt32 Long(const AppleEvent& reply, AEKeyword key) {
        // This value stays when the reply lacks the parameter or it cannot be read as a number.
        // Tests use it as the sign of "not there", for example for the error number of a reply
        // without an error.
        SInt32 v = 0x7fffffff;
        AEGetParamPtr(&reply, key, typeSInt32, nullptr, &v, sizeof v, nullptr);
        return v;
    }

    static OSErr CountWindows(AppleEvent& reply) {
        return Send(
            kAECoreSuite, FourCC("cnte"),
            [](AppleEvent& e) {
                // A null descriptor as the direct object stands for the application itself, the
                // container whose windows are counted.
                AEDesc app;
                AEInitializeDesc(&app);
                AEPutParamDesc(&e, keyDirectObject, &app);
                const DescType k = cWindow;
                AEPutParamPtr(&e, keyAEObjectClass, typeType, &k, sizeof k);
            },
            reply);
    }

    std::string root_;
    pid_t pid_ = -1;
    // Built before SetUp changes the variable and destroyed after TearDown, so it holds the value
    // from before the test.
    pv::prefs::testing::SavedEnv runtime_{"XDG_RUNTIME_DIR"};
};

TEST_F(ScriptDictionaryProcessTest, CoreEventsAreAnsweredOverTheSocket) {
    AppleEvent count;
    ASSERT_EQ(CountWindows(count), noErr) << Stderr();
    const SInt32 before = Long(count, keyDirectObject);
    // The two bounds also rule out 0x7fffffff, which Long gives when no number came back.
    EXPECT_GE(before, 0);
    EXPECT_LT(before, 100);
    EXPECT_EQ(Long(count, keyErrorNumber), 0x7fffffff) << "no error in the reply";
    AEDisposeDesc(&count);

    // get name of window 99: the error number and a text go back.
    AppleEvent reply;
    ASSERT_EQ(Send(
                  kAECoreSuite, kAEGetData,
                  [](AppleEvent& e) {
                      // The request nests two specifiers: the property pnam of window 99 of the
                      // application. Passing true lets CreateObjSpecifier dispose its inputs, so
                      // app, index, window and key are used up and property alone is left to
                      // dispose.
                      AEDesc app, index, window, key, property;
                      AEInitializeDesc(&app);
                      CreateOffsetDescriptor(99, &index);
                      CreateObjSpecifier(cWindow, &app, formAbsolutePosition, &index, true, &window);
                      const DescType pnam = FourCC("pnam");
                      AECreateDesc(typeType, &pnam, sizeof pnam, &key);
                      CreateObjSpecifier(cProperty, &window, formPropertyID, &key, true, &property);
                      AEPutParamDesc(&e, keyDirectObject, &property);
                      AEDisposeDesc(&property);
                  },
                  reply),
              noErr)
        << Stderr();
    // Send succeeded above, because a reply did arrive; the failure itself is carried inside that
    // reply.
    EXPECT_EQ(Long(reply, keyErrorNumber), errAENoSuchObject);
    char text[256] = {};
    Size size = 0;
    EXPECT_EQ(AEGetParamPtr(&reply, keyErrorString, typeChar, nullptr, text, sizeof text, &size), noErr);
    EXPECT_GT(size, 0);
    Size none = 0;
    EXPECT_NE(AESizeOfParam(&reply, keyDirectObject, nullptr, &none), noErr) << "no result with the error";
    AEDisposeDesc(&reply);

    // make new window: the reply names it by index 1, and the count grows.
    AppleEvent made;
    ASSERT_EQ(Send(
                  kAECoreSuite, FourCC("crel"),
                  [](AppleEvent& e) {
                      const DescType k = cWindow;
                      AEPutParamPtr(&e, keyAEObjectClass, typeType, &k, sizeof k);
                  },
                  made),
              noErr);
    AEDesc spec;
    ASSERT_EQ(AEGetParamDesc(&made, keyDirectObject, typeObjectSpecifier, &spec), noErr) << Stderr();
    SInt32 index = 0;
    // The reply is an object specifier. Its key data, read as a number, is the window's index, and
    // 1 is the front window.
    EXPECT_EQ(AEGetKeyPtr(&spec, keyAEKeyData, typeSInt32, nullptr, &index, sizeof index, nullptr), noErr);
    EXPECT_EQ(index, 1);
    AEDisposeDesc(&spec);
    AEDisposeDesc(&made);
    AppleEvent after;
    ASSERT_EQ(CountWindows(after), noErr);
    EXPECT_EQ(Long(after, keyDirectObject), before + 1);
    AEDisposeDesc(&after);
}


// An open event and the next event sent at once, without waiting for the
// open's reply: the next one finds the window the open made, as a script's
// next line addresses "window 1" right after opening a file.
TEST_F(ScriptDictionaryProcessTest, AnEventAfterAnOpenFindsTheOpenedWindow) {
    if (!fs::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick missing";
    AppleEvent count;
    ASSERT_EQ(CountWindows(count), noErr) << Stderr();
    const SInt32 before = Long(count, keyDirectObject);
    AEDisposeDesc(&count);
    // The windows stay open between rounds, so with b windows at first the counts must be b + 1, b
    // + 2 and b + 3. A new file name in each round keeps the opens apart.
    for (int round = 1; round <= 3; ++round) {
        const std::string in = root_ + "/home/open " + std::to_string(round) + ".png";
        ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "8x8", "xc:red", "PNG24:" + in}).Ok());
        const OSType signature = pv::ae::kPixvaneSignature;
        AEAddressDesc target;
        AECreateDesc(typeApplSignature, &signature, sizeof signature, &target);
        AppleEvent open;
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, kAutoGenerateReturnID,
                                     kAnyTransactionID, &open),
                  noErr);
        // The direct object of an open event is a list of files, here with a single FSSpec. The
        // false makes it a plain list and not a record.
        AEDescList files;
        AECreateList(nullptr, 0, false, &files);
        FSSpec spec{};
        ASSERT_EQ(pv::files::PathToSpec(in, spec), noErr);
        AEPutPtr(&files, 1, typeFSS, &spec, sizeof spec);
        AEPutParamDesc(&open, keyDirectObject, &files);
        AppleEvent none;
        // kAENoReply returns without waiting for the open to be handled. The count sent right
        // after it can be correct only if the application finishes the open first.
        ASSERT_EQ(AESend(&open, &none, kAENoReply, kAENormalPriority, 1800, nullptr, nullptr), noErr);
        AEDisposeDesc(&files);
        AEDisposeDesc(&open);
        AEDisposeDesc(&target);
        AppleEvent after;
        ASSERT_EQ(CountWindows(after), noErr) << Stderr();
        EXPECT_EQ(Long(after, keyDirectObject), before + round) << "round " << round;
        AEDisposeDesc(&after);
    }
}


// A script sent by pixvane-script opens a PNG, turns it by 90 degrees
// clockwise, inverts it, saves it as PNG and closes it; ImageMagick's own
// rotation and negation of the file give the same pixels.
TEST_F(ScriptDictionaryProcessTest, AScriptOfTheClientEditsAndSavesAnImage) {
    if (!fs::exists("/usr/bin/convert") || !fs::exists("/usr/bin/compare")) GTEST_SKIP() << "ImageMagick missing";
    const std::string in = root_ + "/home/in put.png", out = root_ + "/home/out é.png", ref = root_ + "/ref.png";
    // The green rectangle in one corner makes the picture asymmetric. A turn the wrong way also
    // gives 30 x 40 pixels, but with the mark in another corner, so the comparison would notice
    // it.
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "40x30", "gradient:red-blue", "-fill", "lime",
                                    "-draw", "rectangle 0,0 9,4", "PNG24:" + in})
                    .Ok());
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", in, "-rotate", "90", "-negate", "PNG24:" + ref}).Ok());
    const std::string script = root_ + "/edit.txt";
    {
        // The block closes the stream at its end, so the script is completely on disk before the
        // client reads it.
        std::ofstream f(script);
        // A negative angle turns clockwise, as ImageMagick's positive one does.
        f << "aevt odoc [file \"" << in << "\"]\n"
          << "PXVN rota window 1 angl: -90\n"
          << "PXVN inve window 1\n"
          << "core save window 1 kfil: \"" << out << "\" fltp: \"PNG\"\n"
          << "core clos window 1 savo: 'no  '\n";
    }
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::Capture();
    options.err = pvtest::Stream::Capture();
    const pvtest::ProcessResult run =
        pvtest::RunProcess({std::string(PV_BINARY_DIR) + "/pixvane-script", script}, options);
    ASSERT_EQ(run.ExitCode(), 0) << run.out << run.err << Stderr();
    ASSERT_TRUE(fs::exists(out)) << run.out;
    pvtest::ProcessOptions judged;
    judged.out = pvtest::Stream::Capture();
    judged.err = pvtest::Stream::Capture();
    // The AE metric counts the pixels that differ and compare prints it on its error output, so
    // "0" there means identical pictures. "null:" throws the difference image away.
    const pvtest::ProcessResult compared =
        pvtest::RunProcess({"/usr/bin/compare", "-metric", "AE", out, ref, "null:"}, judged);
    EXPECT_EQ(compared.err, "0") << compared.out;

    // The window is closed: asking for window 1 of a script now fails, and
    // the client says so and stops with status 1.
    {
        std::ofstream f(script);
        f << "PXVN inve window 99\nPXVN inve window 1\n";
    }
    const pvtest::ProcessResult missing =
        pvtest::RunProcess({std::string(PV_BINARY_DIR) + "/pixvane-script", script}, options);
    EXPECT_EQ(missing.ExitCode(), 1);
    EXPECT_NE(missing.out.find("error -1728"), std::string::npos) << missing.out;
}

}  // namespace scframe_process_test
