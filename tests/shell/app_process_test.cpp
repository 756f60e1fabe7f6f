// The application as its own process: started without arguments it runs its
// event loop headless, serves its socket, opens the files of an
// open-documents event one by one and ends on a quit event sent from here,
// writing its settings once, at the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FSRefLibrary.h"
#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "prefs/Prefs.h"
#include "prefs/prefs_test_support.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        root_ = tempDir_.String();
        for (const char* d : {"home", "config", "data", "run", "files"}) fs::create_directories(root_ + "/" + d);
        ::chmod((root_ + "/run").c_str(), 0700);
        // This process sends through the same socket folder.
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string SettingsFile() const {
        return root_ + "/config/pixvane/" + std::string(kPrefsApplicationID) + ".plist";
    }
    std::string SocketFile() const { return root_ + "/run/pixvane-PXVN.sock"; }

    // Starts build/pixvane with a private environment; its standard error
    // goes to a file.
    // Settings with "misc verbose console" on: the program then reports the
    // alerts it answers without a person on its error stream.
    void VerboseConsole() {
        fs::create_directories(root_ + "/config/pixvane");
        std::ofstream(SettingsFile()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                         "\t<key>universal prefs valid</key>\n\t<integer>1</integer>\n"
                                         "\t<key>misc verbose console</key>\n\t<integer>1</integer>\n"
                                         "</dict>\n</plist>\n";
    }

    void Launch() {
        const std::string binary = std::string(PV_BINARY_DIR) + "/pixvane";
        ASSERT_TRUE(fs::exists(binary)) << binary;
        std::vector<std::string> env = {"HOME=" + root_ + "/home", "XDG_CONFIG_HOME=" + root_ + "/config",
                                        "XDG_DATA_HOME=" + root_ + "/data", "XDG_RUNTIME_DIR=" + root_ + "/run",
                                        "PATH=/usr/bin:/bin"};
        pvtest::ProcessOptions options;
        options.in = pvtest::Stream::Inherit();
        options.out = pvtest::Stream::Null();
        options.err = pvtest::Stream::File(root_ + "/stderr.txt");
        options.environment = &env;
        pid_ = pvtest::SpawnProcess({binary}, options);
        ASSERT_GT(pid_, 0);
    }

    // Waits until the application serves its socket.
    bool WaitForSocket() {
        for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
            ProcessSerialNumber psn;
            if (fs::exists(SocketFile()) && pv::ae::FindApplication(pv::ae::kPixvaneSignature, &psn) == noErr)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The exit status, or -1 when it did not end in time.
    int WaitForExit(std::chrono::milliseconds limit = 20s) {
        for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // Sends an event of the core suite to the application and waits for its reply.
    OSErr Send(AEEventID id, const AEDescList* files = nullptr) {
        const OSType signature = pv::ae::kPixvaneSignature;
        AEAddressDesc target;
        AECreateDesc(typeApplSignature, &signature, sizeof signature, &target);
        AppleEvent event;
        AppleEvent reply;
        OSErr err = AECreateAppleEvent(kCoreEventClass, id, &target, kAutoGenerateReturnID, kAnyTransactionID, &event);
        if (err == noErr && files) err = AEPutParamDesc(&event, keyDirectObject, files);
        if (err == noErr) err = AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 600, nullptr, nullptr);
        AEDisposeDesc(&event);
        AEDisposeDesc(&reply);
        AEDisposeDesc(&target);
        return err;
    }

    std::string Stderr() const {
        std::ifstream in(root_ + "/stderr.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    pvtest::TempDir tempDir_{"pv-appproc"};
    std::string root_;
    pid_t pid_ = -1;
    pv::prefs::testing::SavedEnv runtime_{"XDG_RUNTIME_DIR"};
};

TEST_F(AppProcessTest, QuitEventThroughTheSocketEndsItAndSavesTheSettingsOnce) {
    Launch();
    ASSERT_TRUE(WaitForSocket()) << Stderr();
    std::this_thread::sleep_for(300ms);  // a few passes of the loop
    EXPECT_FALSE(fs::exists(SettingsFile())) << "settings written before quit";

    // A fresh start shows the first-steps dialog at its first idle moment;
    // a quit that arrives while a dialog is open is refused (and answered),
    // so the sender asks again, as a person would.
    int status = -1;
    for (int attempt = 0; attempt < 10 && status == -1; ++attempt) {
        const OSErr sent = Send(kAEQuitApplication);
        if (sent == procNotFound) {
            // An earlier quit was taken and the program is on its way out
            // (slow on a busy machine): it no longer serves the socket.
            status = WaitForExit();
            break;
        }
        EXPECT_EQ(sent, noErr);
        status = WaitForExit(2s);
    }
    EXPECT_EQ(status, 0) << Stderr();
    ASSERT_TRUE(fs::exists(SettingsFile()));
    EXPECT_FALSE(fs::exists(SocketFile())) << "socket left behind";
    EXPECT_EQ(Stderr().find("AddressSanitizer"), std::string::npos) << Stderr();
}

TEST_F(AppProcessTest, OpenDocumentsEventOpensTheFilesInNameOrder) {
    for (const char* name : {"c.tif", "a.tif", "b.tif"}) std::ofstream(root_ + "/files/" + name) << "data";
    VerboseConsole();  // the alerts' lines tell the order
    Launch();
    ASSERT_TRUE(WaitForSocket()) << Stderr();

    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    for (const char* name : {"c.tif", "a.tif", "b.tif"}) {
        FSSpec spec;
        ASSERT_EQ(PrvPathToSpec((root_ + "/files/" + name).c_str(), &spec, nullptr), noErr);
        ASSERT_EQ(AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec), noErr);
    }
    EXPECT_EQ(Send(kAEOpenDocuments, &list), noErr);
    AEDisposeDesc(&list);

    // The queue is served at the next idle moments, before the quit.
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        if (Stderr().find("c.tif cannot") != std::string::npos || Stderr().find("Alert 2018") != std::string::npos)
            break;
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Send(kAEQuitApplication), noErr);
    EXPECT_EQ(WaitForExit(), 0) << Stderr();

    // c was sent first, a opens first. Headless, the question after a failed
    // open (alert 2018) is answered with its first button, which drops the
    // rest of the queue; whatever follows a must come in name order.
    const std::string err = Stderr();
    const size_t a = err.find("a.tif cannot be opened");
    const size_t b = err.find("b.tif cannot be opened");
    const size_t c = err.find("c.tif cannot be opened");
    ASSERT_NE(a, std::string::npos) << err;
    if (b != std::string::npos) {
        EXPECT_LT(a, b) << err;
    }
    if (c != std::string::npos) {
        EXPECT_NE(b, std::string::npos) << err;
        EXPECT_LT(b, c) << err;
    }
    EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
}

}  // namespace
