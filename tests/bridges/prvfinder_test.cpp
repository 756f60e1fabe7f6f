/*
 * Runs the launch, open, reveal and kill calls against real child processes. Tests built on the
 * fixture get a private temporary folder and a PATH narrowed to its bin subfolder, so the desktop
 * tools looked up there are shell scripts the test has just written. A script records its
 * arguments in a file, and the test waits for that file and compares it with what it passed in.
 * PATH and the current folder belong to the whole process, so SetUp saves both and TearDown puts
 * them back.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bridges/PrvFinder.h"
#include "platform/memory/MacMemory.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // With a missing or empty file nothing is inserted; that only sets a fail bit on `ss`, and the
    // result is an empty string.
    ss << in.rdbuf();
    return ss.str();
}

// The arguments a recording stand-in wrote (NUL-separated), or nothing when
// it did not finish within three seconds.
std::vector<std::string> RecordedArgs(const std::string& file) {
    // Existence is enough to wait for, because the recorder renames a finished file into place. An
    // empty result can mean "no arguments" or "timed out", so callers that expect none also check
    // that the file exists.
    for (int i = 0; i < 300 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> args;
    const std::string bytes = ReadFile(file);
    std::size_t start = 0;
    // Only a NUL ends an argument, so an empty argument survives as an empty string: "a", NUL, NUL
    // gives "a" and "".
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

// A name that a shell would split, expand or run.
const char* const kHostileName = "it's \"quoted\"; $(touch pwned) `touch pwned2` & | > <a b>.txt";

// A private folder and a PATH holding only the stand-ins this test writes.
class PrvFinder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        root_ = tempDir_.String();
        fs::create_directories(root_ + "/bin");
        const char* path = std::getenv("PATH");
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        savedPath_ = path ? path : "";
        setenv("PATH", (root_ + "/bin").c_str(), 1);
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        ASSERT_EQ(chdir(root_.c_str()), 0);  // anything a shell would run lands here
    }
    void TearDown() override {
        EXPECT_FALSE(fs::exists(root_ + "/pwned"));
        EXPECT_FALSE(fs::exists(root_ + "/pwned2"));
        // The process leaves root_ before tempDir_ is destroyed along with the fixture.
        EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        setenv("PATH", savedPath_.c_str(), 1);
    }

    // A program that writes its arguments, NUL-separated, to `record` and
    // exits with `status`.
    std::string RecordingProgram(const std::string& name, const std::string& record, int status = 0) {
        const std::string path = root_ + "/bin/" + name;
        // The arguments go to a .tmp file that is renamed when complete, so a reader cannot see
        // half a record. With no arguments the redirection still creates an empty file, which
        // proves the program ran. mv needs its full path because PATH holds only the test's bin
        // folder. The temporary stream closes at the end of this statement, before anything tries
        // to execute the script.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" << record
                            << ".tmp\"\n/bin/mv \"" << record << ".tmp\" \"" << record << "\"\nexit " << status << "\n";
        chmod(path.c_str(), 0755);
        return path;
    }
    FSSpec SpecOf(const std::string& path) {
        FSSpec spec;
        const OSErr err = pv::files::PathToSpec(path, spec);
        // fnfErr is accepted because several tests need the spec of a path that does not exist.
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return spec;
    }
    std::string MakeFile(const std::string& name) {
        const std::string path = root_ + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }

    pvtest::TempDir tempDir_{"pv-finder"};
    std::string root_, savedPath_, savedCwd_;
};

TEST_F(PrvFinder, LaunchingPassesEachFileAsOneArgumentWithoutAShell) {
    const std::string app = RecordingProgram("app", root_ + "/launched");
    const std::string hostile = MakeFile(kHostileName);
    const std::string plain = MakeFile("plain.txt");
    const FSSpec files[2] = {SpecOf(hostile), SpecOf(plain)};

    // The hostile name contains spaces, quotes and substitutions; two recorded arguments equal to
    // the two paths mean that nothing split or expanded it.
    ASSERT_EQ(PrvLaunchAppWithFiles(SpecOf(app), files, 2), noErr);
    const std::vector<std::string> args = RecordedArgs(root_ + "/launched");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], hostile);
    EXPECT_EQ(args[1], plain);

    // No files: the program starts without arguments.
    fs::remove(root_ + "/launched");
    // The earlier record had to be removed first, or RecordedArgs would return at once with the
    // two old arguments.
    ASSERT_EQ(PrvLaunchAppWithFiles(SpecOf(app), nullptr, 0), noErr);
    EXPECT_TRUE(RecordedArgs(root_ + "/launched").empty());
    EXPECT_TRUE(fs::exists(root_ + "/launched"));
}

TEST_F(PrvFinder, LaunchingRefusesMissingFilesAndNonPrograms) {
    const std::string app = RecordingProgram("app", root_ + "/launched");
    const std::string notProgram = MakeFile("readme.txt");
    // The refusals differ in cause: a missing document for a good program, a missing program, a
    // file without the execute bit, a count of 1 with no array, and a negative count.
    const FSSpec missing[1] = {SpecOf(root_ + "/missing.jpg")};
    EXPECT_EQ(PrvLaunchAppWithFiles(SpecOf(app), missing, 1), fnfErr);
    EXPECT_EQ(PrvLaunchAppWithFiles(SpecOf(root_ + "/no-such-app"), nullptr, 0), fnfErr);
    EXPECT_EQ(PrvLaunchAppWithFiles(SpecOf(notProgram), nullptr, 0), permErr);
    EXPECT_EQ(PrvLaunchAppWithFiles(SpecOf(app), nullptr, 1), paramErr);
    EXPECT_EQ(PrvLaunchAppWithFiles(SpecOf(app), nullptr, -1), paramErr);
    // A program started after them has run: one of them started in error
    // would have run by then too.
    const std::string later = RecordingProgram("later", root_ + "/later");
    ASSERT_EQ(PrvLaunchAppWithFiles(SpecOf(later), nullptr, 0), noErr);
    ASSERT_TRUE(RecordedArgs(root_ + "/later").empty());
    ASSERT_TRUE(fs::exists(root_ + "/later"));
    EXPECT_FALSE(fs::exists(root_ + "/launched"));
}

TEST_F(PrvFinder, OpeningGoesToTheDesktopAsOneURI) {
    // 7, 7 is a marker value that shows whether the call wrote to `psn`.
    ProcessSerialNumber psn{7, 7};
    EXPECT_EQ(PrvFindFinderProcess(psn), noErr);
    EXPECT_TRUE(psn == (ProcessSerialNumber{7, 7}));  // no desktop tools on PATH: nothing stored

    RecordingProgram("xdg-open", root_ + "/opened");
    // The tool appeared after the first call, so this one has to search PATH again; a remembered
    // answer would fail here.
    EXPECT_EQ(PrvFindFinderProcess(psn), noErr);
    EXPECT_TRUE(psn == kPrvDesktopProcess);

    const std::string hostile = MakeFile(kHostileName);
    ASSERT_EQ(PrvSendOpenDocument(psn, SpecOf(hostile)), noErr);
    const std::vector<std::string> args = RecordedArgs(root_ + "/opened");
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], pv::bridges::FileURIOfPath(hostile));
    EXPECT_EQ(args[0].find_first_of(" '\";$`&|<>"), std::string::npos) << args[0];

    EXPECT_EQ(PrvSendOpenDocument(psn, SpecOf(root_ + "/missing")), fnfErr);
    // The file exists and an opener is on PATH, so the unknown process number alone causes this
    // error.
    EXPECT_EQ(PrvSendOpenDocument(ProcessSerialNumber{0, 12345}, SpecOf(hostile)), kPrvProcessNotFoundErr);
}

TEST_F(PrvFinder, OpeningFallsBackToGio) {
    RecordingProgram("gio", root_ + "/opened");
    const std::string file = MakeFile("photo.jpg");
    ASSERT_EQ(PrvSendOpenDocument(kPrvDesktopProcess, SpecOf(file)), noErr);
    const std::vector<std::string> args = RecordedArgs(root_ + "/opened");
    ASSERT_EQ(args.size(), 2u);
    // gio takes a subcommand before the URI, hence two arguments where xdg-open gets one.
    EXPECT_EQ(args[0], "open");
    EXPECT_EQ(args[1], "file://" + root_ + "/photo.jpg");

    fs::remove(root_ + "/bin/gio");
    EXPECT_EQ(PrvSendOpenDocument(kPrvDesktopProcess, SpecOf(file)), kPrvProcessNotFoundErr);
}

TEST_F(PrvFinder, RevealAsksTheFileManagerElseOpensTheFolder) {
    const std::string item = MakeFile("a,b c.txt");
    RecordingProgram("dbus-send", root_ + "/dbus");
    RecordingProgram("xdg-open", root_ + "/opened");
    ASSERT_EQ(PrvRevealSpecInFinder(SpecOf(item)), noErr);
    const std::vector<std::string> args = RecordedArgs(root_ + "/dbus");
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[5], "org.freedesktop.FileManager1.ShowItems");
    EXPECT_EQ(args[6], "array:string:" + pv::bridges::FileURIOfPath(item));
    // "array:string:" is 13 characters long, so the search starts at the URI itself. dbus-send
    // splits array values at commas, and the comma in "a,b c.txt" must therefore arrive as %2C.
    EXPECT_EQ(args[6].find(',', 13), std::string::npos);  // one element in dbus-send's list syntax
    EXPECT_FALSE(fs::exists(root_ + "/opened"));

    // Without a file manager service the folder is opened.
    fs::remove(root_ + "/dbus");
    // This overwrites the script with one that exits with 1. The fallback depends on that status,
    // so the reveal has to learn how dbus-send ended before it opens the folder.
    RecordingProgram("dbus-send", root_ + "/dbus", 1);
    ASSERT_EQ(PrvRevealSpecInFinder(SpecOf(item)), noErr);
    const std::vector<std::string> opened = RecordedArgs(root_ + "/opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], pv::bridges::FileURIOfPath(root_));

    EXPECT_EQ(PrvRevealSpecInFinder(SpecOf(root_ + "/missing")), fnfErr);

    // Through an alias, as the browser asks.
    fs::remove(root_ + "/dbus");
    RecordingProgram("dbus-send", root_ + "/dbus");
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerfile(SpecOf(item), alias), noErr);
    ASSERT_EQ(PrvRevealInFinder(alias), noErr);
    ASSERT_EQ(RecordedArgs(root_ + "/dbus").size(), 8u);
    EXPECT_EQ(RecordedArgs(root_ + "/dbus")[6], "array:string:" + pv::bridges::FileURIOfPath(item));
    EXPECT_EQ(PrvFinderUpdateAlias(alias), noErr);
    // The test owns the alias and releases it after its last use.
    DisposeHandle(alias);
    EXPECT_NE(PrvRevealInFinder(nullptr), noErr);
    EXPECT_EQ(PrvFinderUpdateAlias(nullptr), paramErr);
}

TEST_F(PrvFinder, KillsARunningCopyMatchedByFolderAndName) {
    // A copy of sleep under a name with an accent stands for the application.
    const std::string app = root_ + "/Sl\xC3\xA9" "eper";
    fs::copy_file("/bin/sleep", app);
    chmod(app.c_str(), 0755);
    const pid_t pid = pvtest::SpawnProcess({app, "30"});
    ASSERT_GT(pid, 0);
    // Until the child has replaced itself with the copied program it is not listed under `app`, so
    // poll for up to about a second.
    for (int i = 0; i < 200 && pv::bridges::ProcessesRunning(app).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(pv::bridges::ProcessesRunning(app), std::vector<pid_t>{pid});

    // Another folder with the same name is another application.
    fs::create_directory(root_ + "/other");
    EXPECT_TRUE(pv::bridges::ProcessesRunning(root_ + "/other/Sl\xC3\xA9" "eper").empty());
    EXPECT_EQ(PrvKillApplicationProcess(SpecOf(root_ + "/other/Sleeper")), noErr);
    // With WNOHANG, 0 means the child has not changed state; had it been killed, its pid could
    // come back here.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);  // still running

    // The name is compared without regard to case and diacritics.
    EXPECT_EQ(PrvKillApplicationProcess(SpecOf(root_ + "/SLEEPER")), noErr);
    int status = 0;
    // The test is the parent and must collect the child. The signal tells a kill from sleep's
    // normal end after 30 seconds.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // Nothing running: 0 at once.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PrvKillApplicationProcess(SpecOf(app)), noErr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    // This process itself is never a candidate.
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no terminating NUL, so the string below is built from the length `n`.
    ASSERT_GT(n, 0);
    // (Other copies of the test program may be running at the same time.)
    for (pid_t p : pv::bridges::ProcessesRunning(std::string(self, std::size_t(n)))) EXPECT_NE(p, getpid());
}

TEST_F(PrvFinder, LaunchingQuitsARunningCopyFirst) {
    const std::string app = root_ + "/Sleeper";
    fs::copy_file("/bin/sleep", app);
    chmod(app.c_str(), 0755);
    const pid_t pid = pvtest::SpawnProcess({app, "30"});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 200 && pv::bridges::ProcessesRunning(app).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // The new copy gets no arguments and ends at once; the old one is gone.
    ASSERT_EQ(PrvLaunchAppWithFiles(SpecOf(app), nullptr, 0), noErr);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The test sends no signal itself, so SIGKILL here comes from the launch.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(PrvFinder, ProgramsAreFoundOnThePathAndRunWithATimeLimit) {
    const std::string tool = RecordingProgram("tool", root_ + "/tool-args", 3);
    EXPECT_EQ(pv::bridges::FindProgram("tool"), tool);
    EXPECT_EQ(pv::bridges::FindProgram(tool), tool);
    EXPECT_EQ(pv::bridges::FindProgram("missing-tool"), "");
    EXPECT_EQ(pv::bridges::FindProgram(""), "");
    // A relative or empty PATH entry (the current folder) is never searched.
    std::ofstream(root_ + "/here") << "#!/bin/sh\n";
    chmod((root_ + "/here").c_str(), 0755);
    // The entries are an empty one, "." and bin. `here` is executable and lies in the current
    // folder, so either of the first two would find it if searched.
    setenv("PATH", (":.:" + root_ + "/bin").c_str(), 1);
    EXPECT_EQ(pv::bridges::FindProgram("here"), "");

    // The first list element becomes the program's own name, so the script records only the two
    // after it. The result is the script's exit status.
    EXPECT_EQ(pv::bridges::RunProgram(tool, {"tool", "a b", "$(x)"}, 5000), 3);
    EXPECT_EQ(RecordedArgs(root_ + "/tool-args"), (std::vector<std::string>{"a b", "$(x)"}));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pv::bridges::RunProgram("/bin/sleep", {"sleep", "10"}, 100), -1);
    // Three seconds leaves room for a slow machine, yet is far below the 10 the program would
    // sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(pv::bridges::RunProgram("relative/prog", {}, 100), -1);
    EXPECT_EQ(pv::bridges::SpawnProgram(root_ + "/missing", {}, {}), fnfErr);
}

TEST(PrvFinderURI, PercentEncodesEverythingButUnreservedCharacters) {
    // Slashes stay as separators, and each byte of a UTF-8 character is encoded separately in
    // upper-case hex: the accented letter becomes %C3%A9.
    EXPECT_EQ(pv::bridges::FileURIOfPath("/a b/c,d/\xC3\xA9~_.-"), "file:///a%20b/c%2Cd/%C3%A9~_.-");
    EXPECT_EQ(pv::bridges::FileURIOfPath("/x/$(y);'z'"), "file:///x/%24%28y%29%3B%27z%27");
}

TEST(PrvFinderEvents, EventsToOtherApplicationsAreNotAvailable) {
    double a = 1, b = 2, c = 3, d = 4, e = 5;
    EXPECT_EQ(PrvGetEarthViewInfo(a, b, c, d, e, 0), kPrvProcessNotFoundErr);
    EXPECT_EQ(PrvGetEarthViewInfo(a, b, c, d, e, 1), kPrvProcessNotFoundErr);
    // 1 + 2 + 3 + 4 + 5 is 15, so the sum holds as long as the failed calls leave the five values
    // alone.
    EXPECT_EQ(a + b + c + d + e, 15.0);
}

}  // namespace
