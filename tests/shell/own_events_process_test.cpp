// The application's own Apple events, sent from this test process to a
// running build/pixvane over its socket: converting one file with the error
// in the reply, converting a folder with an action file, printing, and an
// event from another user, which the socket refuses before any handler runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "prefs/SaveCodes.h"
#include "foundation/FSRefLibrary.h"
#include "platform/files/Files.h"
#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "prefs/prefs_test_support.h"
#include "support/external_tools.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool MakeImage(const std::vector<std::string>& args) {
    std::vector<std::string> all = {pvtool::kConvert};
    all.insert(all.end(), args.begin(), args.end());
    return pvtool::Ausfuehren(all);
}

// "PNG 7x5" for a 7 x 5 PNG file, as ImageMagick sees it.
std::string FormatAndSize(const std::string& path) {
    std::string out;
    pvtool::Programm({"/usr/bin/identify", "-format", "%m %wx%h", path}, out);
    return out;
}

constexpr AEEventClass kOwnClass = FourCC("PXVN");
constexpr AEEventClass kConvertOneClass = FourCC("pvSt");

// Most tests only send events to a program started for events; one such
// program (its own home, settings and socket folder) serves them all and
// ends with the suite, each test with a files folder of its own and judging
// only what the program wrote to its error stream since the test began. A
// test that fails ends it, so that the next one starts a fresh program. The
// tests of a start itself (the first-steps dialog, an answer given at the
// start) start programs of their own.
// A started program: its folders (home, settings, socket, error stream) and
// its process.
struct OwnEventsProgram {
    std::string root;
    pid_t pid = -1;
};

class OwnEventsProcessTest : public ::testing::Test {
protected:
    using Program = OwnEventsProgram;

    static void TearDownTestSuite() {
        pv::prefs::testing::SavedEnv runtime{"XDG_RUNTIME_DIR"};
        End(shared_);
    }

    void TearDown() override {
        if (own_.pid > 0 || !own_.root.empty()) End(own_);
        else if (HasFailure()) End(shared_);
    }

    // The shared program, started when no test has started it yet (or the
    // last one ended it).
    void UseSharedProgram() {
        if (shared_.pid <= 0) {
            End(shared_);
            ASSERT_NO_FATAL_FAILURE(StartProgram(shared_, true));
        }
        Use(shared_);
        files_ = root_ + "/files-" + std::to_string(++filesMade_);
        fs::create_directories(files_);
    }

    // A program of the test's own: forEvent as in Launch, `more` added to
    // its environment.
    void StartOwnProgram(bool forEvent, const std::vector<std::string>& more = {}, bool verbose = true) {
        End(own_);
        ASSERT_NO_FATAL_FAILURE(StartProgram(own_, forEvent, more, verbose));
        Use(own_);
        files_ = root_ + "/files";
        fs::create_directories(files_);
    }

    // Quits the program (a quit that arrives while a dialog is open is
    // refused and answered: ask again, as a person would), kills it if it
    // will not end, and removes its folders.
    static void End(Program& p) {
        if (p.pid > 0) {
            setenv("XDG_RUNTIME_DIR", (p.root + "/run").c_str(), 1);
            for (int attempt = 0; p.pid > 0 && attempt < 40; ++attempt) {
                SendQuit();
                if (WaitForExit(p.pid, 250ms) != -1) break;
            }
        }
        if (p.pid > 0) {
            ::kill(p.pid, SIGKILL);
            ::waitpid(p.pid, nullptr, 0);
            p.pid = -1;
        }
        std::error_code ec;
        if (!p.root.empty()) fs::remove_all(p.root, ec);
        p.root.clear();
    }

    // `verbose`: the setting "misc verbose console", which lets the program
    // report the alerts and dialogs it answers for want of a person on its
    // error stream (the tests read those lines).
    static void StartProgram(Program& p, bool forEvent, const std::vector<std::string>& more = {},
                             bool verbose = true) {
        char tmpl[] = "/tmp/pv-ownev-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        p.root = tmpl;
        for (const char* d : {"home", "config", "data", "run"}) fs::create_directories(p.root + "/" + d);
        fs::create_directories(p.root + "/config/pixvane");
        std::ofstream(p.root + "/config/pixvane/com.orbweaver.pixvane.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "\t<key>universal prefs valid</key>\n\t<integer>1</integer>\n"
               "\t<key>misc verbose console</key>\n\t<integer>"
            << (verbose ? 1 : 0) << "</integer>\n</dict>\n</plist>\n";
        ::chmod((p.root + "/run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", (p.root + "/run").c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(Launch(p, forEvent, more));
        ASSERT_TRUE(WaitForSocket(p.root)) << ReadStderr(p.root);
    }

    // The program the test talks to: its folders, its socket, its output.
    void Use(Program& p) {
        program_ = &p;
        root_ = p.root;
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        stderrStart_ = ReadStderr(root_).size();
    }

    // forEvent: with the mark LaunchApplication and FindOrLaunchApplication
    // give a program they start to serve an event; without it, as a person
    // starts it.
    static void Launch(Program& p, bool forEvent, const std::vector<std::string>& more = {}) {
        const std::string binary = std::string(PV_BINARY_DIR) + "/pixvane";
        ASSERT_TRUE(fs::exists(binary)) << binary;
        const std::string& root = p.root;
        std::vector<std::string> env = {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
                                        "XDG_DATA_HOME=" + root + "/data", "XDG_RUNTIME_DIR=" + root + "/run",
                                        "PATH=/usr/bin:/bin"};
        if (forEvent) env.push_back(std::string(pv::ae::kLaunchedForEventVariable) + "=1");
        env.insert(env.end(), more.begin(), more.end());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = binary;
        char* argv[] = {arg0.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (root + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&p.pid, binary.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    static std::string SocketFile(const std::string& root) { return root + "/run/pixvane-PXVN.sock"; }
    std::string SocketFile() const { return SocketFile(root_); }

    static bool WaitForSocket(const std::string& root) {
        for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
            ProcessSerialNumber psn;
            if (fs::exists(SocketFile(root)) && pv::ae::FindApplication(pv::ae::kPixvaneSignature, &psn) == noErr)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    static int WaitForExit(pid_t& pid, std::chrono::milliseconds limit) {
        for (auto end = std::chrono::steady_clock::now() + limit;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= end) return -1;
            std::this_thread::sleep_for(20ms);
        }
    }
    int WaitForExit(std::chrono::milliseconds limit) { return WaitForExit(program_->pid, limit); }

    // Sends the event with the parameters `fill` adds, waits for the reply
    // and hands it to `read`.
    template <typename Fill, typename Read>
    static OSErr Send(AEEventClass eventClass, AEEventID id, Fill fill, Read read) {
        const OSType signature = pv::ae::kPixvaneSignature;
        AEAddressDesc target;
        AECreateDesc(typeApplSignature, &signature, sizeof signature, &target);
        AppleEvent event;
        AppleEvent reply;
        OSErr err = AECreateAppleEvent(eventClass, id, &target, kAutoGenerateReturnID, kAnyTransactionID, &event);
        if (err == noErr) fill(event);
        if (err == noErr) err = AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 1800, nullptr, nullptr);
        if (err == noErr) read(reply);
        AEDisposeDesc(&event);
        AEDisposeDesc(&reply);
        AEDisposeDesc(&target);
        return err;
    }
    static OSErr SendQuit() { return Send(kCoreEventClass, kAEQuitApplication, nullptr); }
    static OSErr Send(AEEventClass eventClass, AEEventID id, const AEDescList* list) {
        return Send(
            eventClass, id,
            [&](AppleEvent& e) {
                if (list) AEPutParamDesc(&e, keyDirectObject, list);
            },
            [](const AppleEvent&) {});
    }

    static FSSpec Spec(const std::string& path) {
        FSSpec spec;
        EXPECT_EQ(PrvPathToSpec(path.c_str(), &spec, nullptr), noErr) << path;
        return spec;
    }
    static std::string Examples() { return std::string(PV_FIXTURES_DIR) + "/../../examples"; }

    static std::string ReadStderr(const std::string& root) {
        std::ifstream in(root + "/stderr.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // What the program wrote to its error stream since the test began.
    std::string Stderr() const {
        const std::string all = ReadStderr(root_);
        return all.size() >= stderrStart_ ? all.substr(stderrStart_) : all;
    }

    static inline Program shared_;
    static inline int filesMade_ = 0;
    Program own_;
    Program* program_ = nullptr;
    std::string root_;   // the folders of the program the test talks to
    std::string files_;  // the test's own files
    std::size_t stderrStart_ = 0;
    pv::prefs::testing::SavedEnv runtime_{"XDG_RUNTIME_DIR"};
};

TEST_F(OwnEventsProcessTest, ConvertOneFileWritesTheTargetOrRepliesWithTheError) {
    ASSERT_NO_FATAL_FAILURE(UseSharedProgram());
    const std::string source = files_ + "/in.bmp";
    ASSERT_TRUE(MakeImage({"-size", "7x5", "gradient:red-blue", "BMP3:" + source}));
    const std::string target = files_ + "/out.png";

    // errn is -32768 when the reply has none (success).
    auto convert = [&](SInt16 code, const std::string& from, bool background, SInt16& errn, std::string& errs) {
        errn = -32768;
        errs.clear();
        const FSSpec src = Spec(from);
        FSSpec dst;
        pv::files::PathToSpec(target, dst);  // names a file that does not exist yet
        return Send(
            kConvertOneClass, FourCC("xCnf"),
            [&](AppleEvent& e) {
                AEPutParamPtr(&e, FourCC("kywf"), typeSInt16, &code, sizeof code);
                AEPutParamPtr(&e, FourCC("kysc"), typeFSS, &src, sizeof src);
                AEPutParamPtr(&e, FourCC("kytg"), typeFSS, &dst, sizeof dst);
                const Boolean back = background;
                AEPutParamPtr(&e, FourCC("back"), typeBoolean, &back, 1);
            },
            [&](const AppleEvent& reply) {
                DescType type = 0;
                Size size = 0;
                AEGetParamPtr(&reply, keyErrorNumber, typeSInt16, &type, &errn, sizeof errn, &size);
                unsigned char text[256] = {};
                if (AEGetParamPtr(&reply, keyErrorString, FourCC("pStR"), &type, text, sizeof text, &size) == noErr &&
                    size >= 1)
                    errs.assign(reinterpret_cast<const char*>(text + 1), std::min<std::size_t>(text[0], size - 1));
            });
    };

    SInt16 errn = 0;
    std::string errs;
    ASSERT_EQ(convert(kPngcode, source, true, errn, errs), noErr) << Stderr();
    EXPECT_EQ(errn, -32768) << errs;
    ASSERT_TRUE(fs::exists(target)) << Stderr();
    EXPECT_EQ(FormatAndSize(target), "PNG 7x5");

    // A source that is no image: nothing written; the message the open
    // would have shown comes back in the reply instead of an alert.
    fs::remove(target);
    const std::size_t before = Stderr().size();
    const std::string garbage = files_ + "/garbage.bmp";
    std::ofstream(garbage) << "this is not an image at all";
    ASSERT_EQ(convert(kPngcode, garbage, false, errn, errs), noErr);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_LT(errn, 0) << Stderr();
    EXPECT_NE(errn, -32768);
    EXPECT_FALSE(errs.empty());
    EXPECT_EQ(Stderr().find("[PV] Alert", before), std::string::npos) << Stderr();

    // A code without a save format fails without writing; nothing was
    // recorded, so the reply's error number is 0 with an empty text.
    ASSERT_EQ(convert(kOhneformatcode, source, true, errn, errs), noErr);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(errn, 0);
    EXPECT_TRUE(errs.empty());
    // Nothing but the events ran: no first-steps dialog, no alert at all.
    EXPECT_EQ(Stderr().find("[PV] Dialog 457"), std::string::npos) << Stderr();
    EXPECT_EQ(Stderr().find("[PV] Alert"), std::string::npos) << Stderr();
}

// The first-steps dialog greets a person who starts the program; a program
// started to serve an event skips it, however long the first idle moment
// takes to come.
TEST_F(OwnEventsProcessTest, FirstStepsAreShownToAPersonsStartOnly) {
    // A program started for an event has had its idle passes once it
    // answers an event.
    ASSERT_NO_FATAL_FAILURE(StartOwnProgram(true));
    ASSERT_EQ(Send(kCoreEventClass, kAEOpenApplication, nullptr), noErr) << Stderr();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Stderr().find("[PV] Dialog 457"), std::string::npos) << Stderr();
    for (int attempt = 0; own_.pid > 0 && attempt < 40; ++attempt) {
        Send(kCoreEventClass, kAEQuitApplication, nullptr);
        WaitForExit(250ms);
    }
    ASSERT_EQ(own_.pid, -1) << "the first program did not end";

    // The same settings, started as a person starts it: the dialog shows.
    ASSERT_NO_FATAL_FAILURE(Launch(own_, false));
    stderrStart_ = 0;  // a new error stream
    ASSERT_TRUE(WaitForSocket(root_)) << Stderr();
    bool shown = false;
    for (auto end = std::chrono::steady_clock::now() + 20s; !shown && std::chrono::steady_clock::now() < end;) {
        shown = Stderr().find("[PV] Dialog 457") != std::string::npos;
        if (!shown) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(shown) << Stderr();
}

// A conversion sent by another program changes files only once the user
// agrees in the application (alert 31720); with no one there to agree,
// nothing is converted.
TEST_F(OwnEventsProcessTest, ConvertEventFromAnotherProgramAsksAndConvertsNothingUnanswered) {
    ASSERT_NO_FATAL_FAILURE(UseSharedProgram());
    fs::create_directories(files_ + "/pics");
    for (const char* name : {"a.bmp", "b.bmp"})
        ASSERT_TRUE(MakeImage({"-size", "6x4", "xc:green", "BMP3:" + files_ + "/pics/" + name}));
    for (const char* name : {"save-as-png.actions", "._save-as-png.actions"})
        fs::copy_file(Examples() + "/" + name, files_ + "/" + name);

    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const FSSpec folder = Spec(files_ + "/pics");
    ASSERT_EQ(AEPutPtr(&list, 0, typeFSS, &folder, sizeof folder), noErr);
    const FSSpec actions = Spec(files_ + "/save-as-png.actions");
    const OSErr err = Send(
        kOwnClass, FourCC("conv"),
        [&](AppleEvent& e) {
            AEPutParamDesc(&e, keyDirectObject, &list);
            AEPutParamPtr(&e, FourCC("Acti"), typeFSS, &actions, sizeof actions);
        },
        [](const AppleEvent&) {});
    AEDisposeDesc(&list);
    (void)err;  // sent without waiting for the handler's answer
    // The alert says what happens: one item, converted into a new folder
    // (the files themselves are not changed).
    EXPECT_NE(Stderr().find("[PV] Alert 31720: convert the files with the chosen action 1 item The converted copies go "
                            "into the folder \u201C"),
              std::string::npos)
        << Stderr();
    EXPECT_EQ(Stderr().find("in place"), std::string::npos) << Stderr();
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(files_ + "/pics"))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"a.bmp", "b.bmp"})) << Stderr();
}

// With "misc verbose console" off the program keeps its reports of the
// alerts it answered to itself: the same unanswered conversion leaves no
// "[PV] Alert" line on its error stream.
TEST_F(OwnEventsProcessTest, AlertsAnsweredUnseenAreReportedOnlyWithVerboseConsole) {
    ASSERT_NO_FATAL_FAILURE(StartOwnProgram(true, {}, false));
    fs::create_directories(files_ + "/pics");
    ASSERT_TRUE(MakeImage({"-size", "6x4", "xc:green", "BMP3:" + files_ + "/pics/a.bmp"}));
    for (const char* name : {"save-as-png.actions", "._save-as-png.actions"})
        fs::copy_file(Examples() + "/" + name, files_ + "/" + name);
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const FSSpec folder = Spec(files_ + "/pics");
    ASSERT_EQ(AEPutPtr(&list, 0, typeFSS, &folder, sizeof folder), noErr);
    const FSSpec actions = Spec(files_ + "/save-as-png.actions");
    const OSErr err = Send(
        kOwnClass, FourCC("conv"),
        [&](AppleEvent& e) {
            AEPutParamDesc(&e, keyDirectObject, &list);
            AEPutParamPtr(&e, FourCC("Acti"), typeFSS, &actions, sizeof actions);
        },
        [](const AppleEvent&) {});
    EXPECT_EQ(err, noErr);
    AEDisposeDesc(&list);
    // The answer came: the handler has run.
    EXPECT_EQ(Stderr().find("[PV] Alert"), std::string::npos) << Stderr();
    EXPECT_EQ(Stderr().find("[PV] Dialog"), std::string::npos) << Stderr();
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(files_ + "/pics"))
        written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, (std::vector<std::string>{"a.bmp"})) << "the conversion was not refused";
}

// Agreed to in the application, the same conversion runs the action file
// over the folder into a new folder inside it.
TEST_F(OwnEventsProcessTest, ConvertEventFromAnotherProgramRunsTheActionFileOnceAgreed) {
    ASSERT_NO_FATAL_FAILURE(StartOwnProgram(true, {"PIXVANE_HEADLESS_ANSWERS=2"}));  // alert 31720: Convert
    fs::create_directories(files_ + "/pics");
    for (const char* name : {"a.bmp", "b.bmp"})
        ASSERT_TRUE(MakeImage({"-size", "6x4", "xc:green", "BMP3:" + files_ + "/pics/" + name}));
    for (const char* name : {"save-as-png.actions", "._save-as-png.actions"})
        fs::copy_file(Examples() + "/" + name, files_ + "/" + name);
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const FSSpec folder = Spec(files_ + "/pics");
    ASSERT_EQ(AEPutPtr(&list, 0, typeFSS, &folder, sizeof folder), noErr);
    const FSSpec actions = Spec(files_ + "/save-as-png.actions");
    const OSErr err = Send(
        kOwnClass, FourCC("conv"),
        [&](AppleEvent& e) {
            AEPutParamDesc(&e, keyDirectObject, &list);
            AEPutParamPtr(&e, FourCC("Acti"), typeFSS, &actions, sizeof actions);
        },
        [](const AppleEvent&) {});
    AEDisposeDesc(&list);
    EXPECT_EQ(err, noErr) << Stderr();
    std::vector<std::string> written;
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        written.clear();
        for (const auto& entry : fs::recursive_directory_iterator(files_ + "/pics"))
            if (entry.path().extension() == ".png") written.push_back(entry.path().filename().string());
        if (written.size() >= 2) break;
        std::this_thread::sleep_for(50ms);
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"a.png", "b.png"})) << Stderr();
    for (const auto& entry : fs::recursive_directory_iterator(files_ + "/pics"))
        if (entry.path().extension() == ".png") EXPECT_EQ(FormatAndSize(entry.path().string()), "PNG 6x4");
    // A termination signal ends the program.
    ::kill(own_.pid, SIGTERM);
    EXPECT_GE(WaitForExit(10s), 0);
}

TEST_F(OwnEventsProcessTest, PrintEventOpensTheFileAndShowsThePrintDialog) {
    ASSERT_NO_FATAL_FAILURE(UseSharedProgram());
    const std::string source = files_ + "/page.bmp";
    ASSERT_TRUE(MakeImage({"-size", "5x5", "xc:white", "BMP3:" + source}));
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const FSSpec spec = Spec(source);
    ASSERT_EQ(AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec), noErr);
    EXPECT_EQ(Send(kCoreEventClass, kAEPrintDocuments, &list), noErr);
    AEDisposeDesc(&list);
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
        if (Stderr().find("File dialog") != std::string::npos) break;
        std::this_thread::sleep_for(20ms);
    }
    // The print dialog (31641) answers Print; the file dialog of the "PDF
    // file" destination has no answer and cancels the job.
    EXPECT_NE(Stderr().find("Dialog 31641"), std::string::npos) << Stderr();
    EXPECT_NE(Stderr().find("cancelled"), std::string::npos) << Stderr();
}

// Without a reachable print server a script's print (no dialog) fails:
// the reply carries the error and says in words that printing needs a CUPS
// server.
TEST_F(OwnEventsProcessTest, PrintWithoutAPrintServerAnswersTheErrorInWords) {
    ASSERT_NO_FATAL_FAILURE(StartOwnProgram(true, {"CUPS_SERVER=" + root_ + "/no-cups.sock"}));
    const std::string source = files_ + "/page.bmp";
    ASSERT_TRUE(MakeImage({"-size", "5x5", "xc:white", "BMP3:" + source}));
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const FSSpec spec = Spec(source);
    ASSERT_EQ(AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec), noErr);
    SInt32 number = 0;
    std::string text;
    const OSErr err = Send(
        kCoreEventClass, kAEPrintDocuments,
        [&](AppleEvent& e) {
            AEPutParamDesc(&e, keyDirectObject, &list);
            const Boolean dialog = false;
            AEPutParamPtr(&e, FourCC("pdlg"), typeBoolean, &dialog, 1);  // the print dialog: none
        },
        [&](const AppleEvent& reply) {
            AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, sizeof number, nullptr);
            char buffer[1024] = {};
            Size size = 0;
            if (AEGetParamPtr(&reply, keyErrorString, typeUTF8Text, nullptr, buffer, sizeof buffer - 1, &size) == noErr)
                text.assign(buffer, std::size_t(size));
        });
    AEDisposeDesc(&list);
    EXPECT_EQ(err, noErr);
    EXPECT_NE(number, 0) << text << Stderr();
    EXPECT_NE(text.find("printing needs a CUPS server"), std::string::npos) << text;
    EXPECT_NE(text.find("apt-get install cups"), std::string::npos) << text;
}

TEST_F(OwnEventsProcessTest, AnEventOfAnotherUserIsRefusedBeforeAnyHandler) {
    if (geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
    ASSERT_NO_FATAL_FAILURE(UseSharedProgram());
    const std::string source = files_ + "/in.bmp";
    ASSERT_TRUE(MakeImage({"-size", "4x4", "xc:red", "BMP3:" + source}));
    // Open the folders and the socket to everyone, so that only the check of
    // the peer's user stands between the other user and the handler; they
    // are closed again when the test ends.
    struct Modes {
        std::vector<std::pair<std::string, mode_t>> saved;
        void Keep(const std::string& path) {
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0) saved.emplace_back(path, st.st_mode & 07777);
        }
        ~Modes() {
            for (const auto& [path, mode] : saved) ::chmod(path.c_str(), mode);
        }
    } modes;
    for (const std::string& path : {root_, root_ + "/run", SocketFile()}) modes.Keep(path);
    ASSERT_EQ(::chmod(root_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((files_).c_str(), 0777), 0);
    ASSERT_EQ(::chmod((root_ + "/run").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(SocketFile().c_str(), 0666), 0);

    // A well-formed convert event, made before the switch.
    const std::string target = files_ + "/stolen.png";
    AppleEvent e;
    ASSERT_EQ(AECreateAppleEvent(kConvertOneClass, FourCC("xCnf"), nullptr, kAutoGenerateReturnID, 0, &e), noErr);
    const SInt16 code = kPngcode;
    const FSSpec src = Spec(source);
    FSSpec dst;
    pv::files::PathToSpec(target, dst);
    AEPutParamPtr(&e, FourCC("kywf"), typeSInt16, &code, sizeof code);
    AEPutParamPtr(&e, FourCC("kysc"), typeFSS, &src, sizeof src);
    AEPutParamPtr(&e, FourCC("kytg"), typeFSS, &dst, sizeof dst);
    std::vector<UInt8> flat;
    ASSERT_EQ(pv::ae::FlattenDesc(e, flat, true), noErr);
    AEDisposeDesc(&e);
    std::vector<UInt8> frame = {'P', 'V', 'r', 'q', 0, 0, 0, 3, 0, 0, 0, 60};
    frame.insert(frame.end(), flat.begin(), flat.end());
    const UInt32 n = UInt32(frame.size());
    frame.insert(frame.begin(), {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});
    const std::string path = SocketFile();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
        send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        UInt8 buf[16];
        const ssize_t got = recv(fd, buf, sizeof buf, 0);
        _exit(got <= 0 ? 0 : 4);  // closed without an answer
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this machine does not allow switching to user 65534";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's process was answered";
    // The same event from this user's process is served: the refusal was
    // the peer check, not a broken event.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(fs::exists(target));
    ASSERT_EQ(::chmod((root_ + "/run").c_str(), 0700), 0);
    const OSErr err = Send(
        kConvertOneClass, FourCC("xCnf"),
        [&](AppleEvent& ev) {
            AEPutParamPtr(&ev, FourCC("kywf"), typeSInt16, &code, sizeof code);
            AEPutParamPtr(&ev, FourCC("kysc"), typeFSS, &src, sizeof src);
            AEPutParamPtr(&ev, FourCC("kytg"), typeFSS, &dst, sizeof dst);
        },
        [](const AppleEvent&) {});
    EXPECT_EQ(err, noErr);
    EXPECT_TRUE(fs::exists(target)) << Stderr();
}

}  // namespace
