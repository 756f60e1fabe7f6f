// What a batch run may touch in its destination: only the files it makes.
// build/pixvane runs as its own process on sample images against a private
// settings folder, with files of the user's planted in the destination whose
// names look like the run's temporary files, with read-only and
// group-readable targets, with encoded sources whose decoded copies must not
// pile up, with a save that fails half-way (a file-size limit), and killed
// with SIGKILL at random moments twenty times: afterwards every file under a
// final name is complete (byte-identical to a clean run's) and one further
// run leaves no temporary file of the killed runs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FileHelpers.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/prefs_test_support.h"
#include "shell/Startup.h"
#include "support/external_tools.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples";

std::string Text(const std::vector<UInt8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Every regular file under a folder (names relative to it) with its bytes.
std::map<std::string, std::vector<UInt8>> Contents(const fs::path& folder) {
    std::map<std::string, std::vector<UInt8>> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = pvtool::Lesen(e.path());
    return files;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The processes whose command line names `word` (a run's target folder): a
// run's own processes carry its command line.
int ProcessesNaming(const std::string& word) {
    int n = 0;
    std::error_code ec;
    for (fs::directory_iterator e("/proc", ec), end; !ec && e != end; e.increment(ec)) {
        const std::string pid = e->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process can end between the listing and the read (the read then
        // fails with ESRCH): it names nothing any more.
        const int fd = ::open((e->path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        std::string line;
        char buf[4096];
        for (ssize_t got; (got = ::read(fd, buf, sizeof buf)) > 0;) line.append(buf, size_t(got));
        ::close(fd);
        n += line.find(word) != std::string::npos ? 1 : 0;
    }
    return n;
}

class BatchDataSafetyTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
        PrefsStoreTest::SetUp();
        binary_ = std::string(PV_BINARY_DIR) + "/pixvane";
        ASSERT_TRUE(fs::exists(binary_)) << binary_;
        sources_ = Folder("sources");
    }

    fs::path Folder(const std::string& name) {
        const fs::path p = fs::path(root_) / name;
        fs::create_directories(p);
        return p;
    }

    // Stores the settings the next runs start with.
    void Settings(bool overwrite, int deleteSources = 0, int warnBeforeDeleting = 0) {
        Start();
        G_origingParameterPtr->Batchoverwrite = overwrite ? 1 : 0;
        G_origingParameterPtr->Batchdeletefiles = deleteSources;
        G_origingParameterPtr->Batchshowwarningbeforedelete = warnBeforeDeleting;
        ASSERT_TRUE(Prefssichern());
        pv::prefs::ReleaseSettings();
    }

    struct Run {
        int status = -1;
        std::string out;
    };

    // build/pixvane -c <actions> <sources> <destination>, optionally with a
    // limit on the size of the files it may write (in 512-byte blocks).
    Run Convert(const std::vector<fs::path>& sources, const fs::path& destination, int fileSizeBlocks = 0,
                bool asAnotherUser = false) {
        std::vector<std::string> args;
        // As user 65534, for a run that meets the permissions root ignores.
        if (asAnotherUser) args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        if (fileSizeBlocks > 0) {
            // Writes past the limit fail (EFBIG) instead of ending the program.
            args.insert(args.end(), {"/bin/bash", "-c",
                                     "trap '' XFSZ; ulimit -f " + std::to_string(fileSizeBlocks) + "; exec \"$@\"",
                                     "bash"});
        }
        args.push_back(binary_);
        for (const char* a : {"-c"}) args.push_back(a);
        args.push_back((kExamples / "save-as-png.actions").string());
        for (const fs::path& s : sources) args.push_back(s.string());
        args.push_back(destination.string());
        const std::string outFile = root_ + "/stdout.txt";
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::File(outFile);
        options.err = pvtest::Stream::Null();
        const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
        Run run;
        run.status = result.Exited() ? result.ExitCode() : -1;
        run.out = Text(pvtool::Lesen(outFile));
        return run;
    }

    fs::path Sample(const char* name, const std::string& as = {}) {
        const fs::path to = sources_ / (as.empty() ? std::string(name) : as);
        fs::copy_file(kExamples / "images" / name, to, fs::copy_options::overwrite_existing);
        return to;
    }

    std::string binary_;
    fs::path sources_;
};

// Files of the user's with the names earlier versions and other programs'
// temporary files have (and hidden save files of a program that is still
// running) are never replaced, renamed or removed, whether existing targets
// are replaced or kept; a target of a long name (beyond what a file
// FSSpec holds) is written whole.
TEST_F(BatchDataSafetyTest, FilesWithTemporaryLookingNamesAreNeverTouched) {
    pvtest::ChildProcess alive;
    ASSERT_TRUE(alive.Start({"/bin/sleep", "600"}));
    const std::string pid = std::to_string(alive.Pid());
    const std::string longName = std::string(180, 'l') + ".bmp";
    const std::vector<fs::path> sources = {Sample("harbour.png"), Sample("sketch.bmp"), Sample("icon.gif"),
                                           Sample("sketch.bmp", longName)};
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite on" : "overwrite off");
        UseConfig(overwrite ? "on" : "off");
        Settings(overwrite);
        const fs::path dest = Folder(overwrite ? "out-on" : "out-off");
        std::vector<std::string> planted;
        for (int n = 0; n <= 30; ++n) {
            for (const std::string& name : std::vector<std::string>{"Tmp" + std::to_string(n) + ".png", "Tmp_" + std::to_string(n) + ".png",
                                            "Tmp" + std::to_string(n), std::to_string(n) + ".tmp"})
                planted.push_back(name);
        }
        for (const std::string& name : std::vector<std::string>{".pv-save-" + pid + "-0123456789ab", ".pv-save-" + pid + "-0123456789ab.png",
                                        ".pv-save-" + pid + "-0123456789ab.tmp", ".pv-save-harbour.png",
                                        ".pvcopy_1_0"})
            planted.push_back(name);
        for (std::size_t i = 0; i < planted.size(); ++i)
            pvtool::Schreiben(dest / planted[i], std::vector<UInt8>(8 + i % 5, UInt8('a' + i % 26)));
        const auto before = Contents(dest);

        for (int round = 0; round < 2; ++round) {
            const Run run = Convert(sources, dest);
            EXPECT_EQ(run.status, 0) << run.out;
            for (const std::string& name : planted) EXPECT_EQ(pvtool::Lesen(dest / name), before.at(name)) << name;
            for (const char* target : {"harbour.png", "sketch.png", "icon.png"}) EXPECT_TRUE(fs::exists(dest / target));
            EXPECT_EQ(fs::file_size(dest / (std::string(180, 'l') + ".png")), fs::file_size(dest / "sketch.png"));
            // Nothing else: no temporary file is left.
            EXPECT_EQ(Contents(dest).size(), before.size() + 4) << run.out;
        }
    }
}

// A target its owner made read-only is not replaced, and the run says so
// (exit status 1); a replaced target keeps its permission bits.
TEST_F(BatchDataSafetyTest, ReadOnlyTargetsAreKeptAndReplacedTargetsKeepTheirPermissions) {
    Settings(true);
    const fs::path dest = Folder("out");
    const std::vector<UInt8> old = {'o', 'l', 'd'};
    pvtool::Schreiben(dest / "harbour.png", old);
    pvtool::Schreiben(dest / "sketch.png", old);
    fs::permissions(dest / "harbour.png", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dest / "sketch.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const Run run = Convert({Sample("harbour.png"), Sample("sketch.bmp")}, dest);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("error: The file “harbour.png” is read-only and was not replaced."), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("error: 1 of 2 files not converted"), std::string::npos) << run.out;
    EXPECT_EQ(pvtool::Lesen(dest / "harbour.png"), old);
    EXPECT_NE(pvtool::Lesen(dest / "sketch.png"), old);
    struct stat st {};
    ASSERT_EQ(stat((dest / "sketch.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat((dest / "harbour.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Read-only targets whose names have a colon on the disk or bytes that are
// no UTF-8 are kept as well, each with its message, and the run goes on.
TEST_F(BatchDataSafetyTest, ReadOnlyTargetsOfEveryNameAreKept) {
    Settings(true);
    const fs::path dest = Folder("out");
    const std::vector<UInt8> old = {'o', 'l', 'd'};
    std::vector<fs::path> sources;
    const std::vector<std::string> stems = {"10:30", "bad\xff\xfe", "\xe9t\xe9"};
    for (const std::string& stem : stems) {
        sources.push_back(Sample("harbour.png", stem + ".png"));
        pvtool::Schreiben(dest / (stem + ".png"), old);
        fs::permissions(dest / (stem + ".png"), fs::perms::owner_read | fs::perms::group_read);
    }
    const Run run = Convert(sources, dest);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("error: 3 of 3 files not converted"), std::string::npos) << run.out;
    for (const std::string& stem : stems) EXPECT_EQ(pvtool::Lesen(dest / (stem + ".png")), old) << stem;
    EXPECT_EQ(Contents(dest).size(), stems.size()) << run.out;
    // Each is said to be read-only, and the run goes on to the next.
    std::size_t said = 0;
    for (std::size_t at = 0; (at = run.out.find("was not converted: The file \u201C", at)) != std::string::npos; ++at)
        ++said;
    EXPECT_EQ(said, stems.size()) << run.out;
    EXPECT_EQ(run.out.find("Permission"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("stopped"), std::string::npos) << run.out;
}

// A save that fails half-way (the file-size limit stops the write) leaves the
// old target as it was and nothing else; its message names the target, not
// the temporary file.
TEST_F(BatchDataSafetyTest, AFailedSaveNamesTheTargetAndLeavesNothingBehind) {
    Settings(true);
    const fs::path dest = Folder("out");
    const fs::path big = sources_ / "big.bmp";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "400x400", "plasma:", "-seed", "3", big.string()}));
    const std::vector<UInt8> old = {'o', 'l', 'd'};
    pvtool::Schreiben(dest / "big.png", old);
    const Run run = Convert({big}, dest, 16);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("big.png"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(".pv-save-"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Tmp"), std::string::npos) << run.out;
    const auto after = Contents(dest);
    EXPECT_EQ(after.size(), 1u);
    EXPECT_EQ(pvtool::Lesen(dest / "big.png"), old);
}

// Decoded copies of encoded sources (here uuencoded and base64 files, one of
// them not an image) are removed when their conversion ends.
TEST_F(BatchDataSafetyTest, DecodedCopiesOfEncodedSourcesDoNotPileUp) {
    if (!pvtool::Vorhanden("/usr/bin/uuencode")) GTEST_SKIP() << "uuencode is missing";
    Settings(true);
    const fs::path dest = Folder("out");
    const fs::path png = Sample("harbour.png");
    std::string encoded;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/uuencode", png.string(), "harbour.png"}, &encoded));
    pvtool::Schreiben(sources_ / "harbour.uue", std::vector<UInt8>(encoded.begin(), encoded.end()));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/base64", "-w", "76", png.string()}, &encoded));
    pvtool::Schreiben(sources_ / "copy.b64", std::vector<UInt8>(encoded.begin(), encoded.end()));
    // Decodes to a file that is no image: the conversion fails.
    const std::string text = "begin 644 broken.png\n" + std::string("#8V]N=&5N=`H`\n") + "`\nend\n";
    pvtool::Schreiben(sources_ / "broken.uue", std::vector<UInt8>(text.begin(), text.end()));

    const fs::path home = fs::path(root_) / "home";
    Convert({png}, dest);  // the first start makes the support folders
    const auto before = Contents(home);
    const Run run = Convert({sources_ / "harbour.uue", sources_ / "copy.b64", sources_ / "broken.uue"}, dest);
    EXPECT_TRUE(fs::exists(dest / "harbour.png")) << run.out;
    EXPECT_TRUE(fs::exists(dest / "copy.png")) << run.out;
    const auto after = Contents(home);
    std::string added;
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) added += name + "\n";
    EXPECT_EQ(added, "") << run.out;
}

// SIGKILL at twenty random moments of a 50-file batch: whatever has a final
// name is complete, and the next run removes what the killed runs left.
TEST_F(BatchDataSafetyTest, KilledRunsLeaveNoHalfFileAndTheNextRunClearsTheirLeftovers) {
    Settings(true);
    constexpr int kFiles = 50;
    const fs::path image = sources_ / "image.bmp";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "320x240", "plasma:", "-seed", "7", image.string()}));
    std::vector<fs::path> sources;
    for (int i = 0; i < kFiles; ++i) {
        sources.push_back(sources_ / ("file" + std::to_string(i) + ".bmp"));
        fs::copy_file(image, sources.back());
    }
    // A clean run gives the complete file; the sources are copies of one
    // image, so each target's complete bytes are the same.
    const fs::path reference = Folder("reference");
    ASSERT_EQ(Convert({sources.front()}, reference).status, 0);
    const auto one = Contents(reference);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one.begin()->first, "file0.png");
    std::map<std::string, std::vector<UInt8>> complete;
    for (int i = 0; i < kFiles; ++i) complete["file" + std::to_string(i) + ".png"] = one.begin()->second;

    const fs::path dest = Folder("out");
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> moment(30, 1500);
    std::vector<std::string> args = {binary_, "-c", (kExamples / "save-as-png.actions").string()};
    for (const fs::path& s : sources) args.push_back(s.string());
    args.push_back(dest.string());
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::Null();
    options.err = pvtest::Stream::Null();
    int killedWhileWriting = 0;
    for (int kill = 0; kill < 20; ++kill) {
        pvtest::ChildProcess run;
        ASSERT_TRUE(run.Start(args, options));
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(run.Pid(), SIGKILL);
        run.Wait();
        // Every file under a final name is a complete one.
        for (const auto& [name, bytes] : Contents(dest)) {
            if (StartsWith(name, ".")) {
                killedWhileWriting += StartsWith(name, ".pv-save-") ? 1 : 0;
                continue;
            }
            ASSERT_TRUE(complete.count(name)) << name;
            EXPECT_EQ(bytes, complete.at(name)) << name << " after kill " << kill;
        }
    }
    // One further run (existing targets kept) completes the set and leaves
    // nothing of the killed runs.
    Settings(false);
    const Run last = Convert(sources, dest);
    EXPECT_EQ(last.status, 0) << last.out;
    EXPECT_EQ(Contents(dest), complete) << "killed while writing: " << killedWhileWriting;
}

// A run killed while its processes convert takes them with it: none goes on
// writing into the target folder after the run has ended (what they leave,
// the next run clears, as above).
TEST_F(BatchDataSafetyTest, AKilledRunsProcessesEndWithIt) {
    Settings(true);
    const fs::path image = sources_ / "large.bmp";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "2400x1800", "plasma:", "-seed", "3", image.string()}));
    std::vector<std::string> args = {binary_, "-c", (kExamples / "save-as-png.actions").string()};
    for (int i = 0; i < 16; ++i) {
        const fs::path s = sources_ / ("large" + std::to_string(i) + ".bmp");
        fs::copy_file(image, s);
        args.push_back(s.string());
    }
    const fs::path dest = Folder("out");
    args.push_back(dest.string());
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::Null();
    options.err = pvtest::Stream::Null();
    pvtest::ChildProcess run;
    ASSERT_TRUE(run.Start(args, options));
    // The run's own processes carry its command line: wait for a second one.
    for (int i = 0; i < 3000 && ProcessesNaming(dest.string()) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (ProcessesNaming(dest.string()) < 2) {
        run.Wait();
        GTEST_SKIP() << "the run converted in one process";
    }
    ::kill(run.Pid(), SIGKILL);
    run.Wait();
    for (int i = 0; i < 25 && ProcessesNaming(dest.string()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ProcessesNaming(dest.string()), 0) << "a process of the killed run goes on converting";
}

// Of the files named like a save's leftovers in a destination, a batch
// removes only those that are certainly a killed save's of this program:
// made on this machine (its host digits in the name), by a process number a
// process can have that names no running process, owned by this user, a
// regular file; with them goes their "._" sidecar. Everything else (names
// with a process number no system can have, of another machine, of the
// older form without a machine, of another user, links) stays byte-identical
// with its sidecar.
TEST_F(BatchDataSafetyTest, OnlyLeftoversOfThisMachinesEndedRunsAreRemoved) {
    Settings(true);
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);  // its number now names no running process
    const std::string host = pv::io::SaveFileHostTag();
    ASSERT_EQ(host.size(), 8u);
    const std::string other = host == "0badc0de" ? "0badcafe" : "0badc0de";
    const std::string deadPid = std::to_string(dead);
    const std::vector<std::string> kept = {
        ".pv-save-99999999-" + host + "-0123456789ab.png",  // no system has this process number
        ".pv-save-4194305-" + host + "-0123456789ab",       // one beyond the largest there can be
        ".pv-save-0-" + host + "-0123456789ab",
        ".pv-save-99999999-0123456789ab",                    // the older form: no machine
        ".pv-save-" + deadPid + "-0123456789ab.png",
        ".pv-save-" + deadPid + "-" + other + "-0123456789ab.png",  // another machine's save in progress
        ".pv-save-" + deadPid + "-" + host + "-0123456789ab-mine.png",
        ".pv-save-" + deadPid + "-" + host + "-0123456789zz",
    };
    const std::string ours = ".pv-save-" + deadPid + "-" + host + "-0123456789ab.png";
    // A process that has ended but is not yet collected (a zombie) counts
    // as ended: its save never completes.
    const pid_t zombie = fork();
    if (zombie == 0) _exit(0);
    ASSERT_GT(zombie, 0);
    siginfo_t info{};
    waitid(P_PID, id_t(zombie), &info, WEXITED | WNOWAIT);  // ended, left uncollected
    const std::string zombies = ".pv-save-" + std::to_string(zombie) + "-" + host + "-00000000beef.png";
    const std::string othersFile = ".pv-save-" + deadPid + "-" + host + "-ba9876543210.png";
    const std::string link = ".pv-save-" + deadPid + "-" + host + "-aaaaaaaaaaaa";
    const fs::path dest = Folder("out");
    int n = 0;
    for (const std::string& name : kept) {
        pvtool::Schreiben(dest / name, std::vector<UInt8>(10 + n, UInt8('a' + n)));
        pvtool::Schreiben(dest / ("._" + name), std::vector<UInt8>(4 + n, UInt8('A' + n)));
        ++n;
    }
    pvtool::Schreiben(dest / ours, std::vector<UInt8>(20, 'o'));
    pvtool::Schreiben(dest / zombies, std::vector<UInt8>(20, 'z'));
    pvtool::Schreiben(dest / ("._" + ours), std::vector<UInt8>(6, 'O'));
    pvtool::Schreiben(dest / othersFile, std::vector<UInt8>(20, 'u'));
    const bool otherUser = geteuid() == 0 && chown((dest / othersFile).c_str(), 65534, 65534) == 0;
    pvtool::Schreiben(sources_ / "target-of-link", std::vector<UInt8>{'t'});
    fs::create_symlink(sources_ / "target-of-link", dest / link);
    const auto before = Contents(dest);

    const Run run = Convert({Sample("harbour.png")}, dest);
    EXPECT_EQ(run.status, 0) << run.out;
    for (const std::string& name : kept) {
        EXPECT_EQ(pvtool::Lesen(dest / name), before.at(name)) << name;
        EXPECT_EQ(pvtool::Lesen(dest / ("._" + name)), before.at("._" + name)) << name;
    }
    EXPECT_FALSE(fs::exists(dest / ours)) << "this machine's killed save stays";
    EXPECT_FALSE(fs::exists(dest / ("._" + ours)));
    EXPECT_FALSE(fs::exists(dest / zombies)) << "an ended process's save stays while it is not collected";
    waitpid(zombie, nullptr, 0);
    if (otherUser) EXPECT_EQ(pvtool::Lesen(dest / othersFile), before.at(othersFile)) << "another user's file went";
    EXPECT_TRUE(fs::is_symlink(dest / link));
    EXPECT_EQ(pvtool::Lesen(sources_ / "target-of-link"), std::vector<UInt8>{'t'});
    EXPECT_TRUE(fs::exists(dest / "harbour.png"));
}

// With "batch delete files" on and the warning off, a source goes only when
// its conversion wrote the target completely without any message: sources
// cut short (a JPEG and a PNG, two thirds of each) are converted as far as
// they could be read, and stay, and the run says so; complete ones are gone.
TEST_F(BatchDataSafetyTest, OnlyCompletelyConvertedSourcesAreDeleted) {
    Settings(true, 1, 0);
    const fs::path dest = Folder("out");
    const fs::path photo = Sample("photo.jpeg"), harbour = Sample("harbour.png");
    const fs::path cutJpeg = sources_ / "cut.jpeg", cutPng = sources_ / "cut.png";
    for (const auto& [from, to] : {std::pair{photo, cutJpeg}, std::pair{harbour, cutPng}}) {
        std::vector<UInt8> bytes = pvtool::Lesen(from);
        bytes.resize(bytes.size() * 2 / 3);
        pvtool::Schreiben(to, bytes);
    }
    const auto cutJpegBytes = pvtool::Lesen(cutJpeg), cutPngBytes = pvtool::Lesen(cutPng);
    const fs::path sketch = Sample("sketch.bmp");

    const Run run = Convert({photo, cutJpeg, harbour, cutPng, sketch}, dest);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_FALSE(fs::exists(photo)) << run.out;
    EXPECT_FALSE(fs::exists(harbour)) << run.out;
    EXPECT_FALSE(fs::exists(sketch)) << run.out;
    EXPECT_EQ(pvtool::Lesen(cutJpeg), cutJpegBytes) << run.out;
    EXPECT_EQ(pvtool::Lesen(cutPng), cutPngBytes) << run.out;
    for (const char* name : {"cut.jpeg", "cut.png"})
        EXPECT_NE(run.out.find(std::string("error: The source “") + name + "” was kept"), std::string::npos)
            << name << "\n" << run.out;
    for (const char* name : {"photo.jpeg", "harbour.png", "sketch.bmp"})
        EXPECT_EQ(run.out.find(std::string("“") + name + "” was kept"), std::string::npos) << name << "\n" << run.out;
}

// A source whose reader cannot tell whether it read the whole picture (the
// sixel reader has no count to check its rows against) is converted but
// kept, and the run says why; beside it a PNG, whose reader can tell, goes.
TEST_F(BatchDataSafetyTest, ASourceWhoseReaderCannotTellIsKept) {
    Settings(true, 1, 0);
    const fs::path dest = Folder("out");
    const fs::path sixel = sources_ / "rose.six";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "rose:", "-resize", "24x16!", sixel.string()}));
    const fs::path harbour = Sample("harbour.png");
    const Run run = Convert({sixel, harbour}, dest);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(fs::exists(sixel)) << run.out;
    EXPECT_TRUE(fs::exists(dest / "rose.png")) << run.out;
    EXPECT_FALSE(fs::exists(harbour)) << run.out;
    EXPECT_NE(run.out.find("error: The source “rose.six” was kept: its reader cannot tell whether it read the "
                           "whole picture."),
              std::string::npos)
        << run.out;
}

// Two sources of one run with one target name: the first writes it, the
// second is not converted over it nor skipped as if the target had been
// there before, and the run says so (exit status 1), whether existing
// targets are replaced or kept. Settings that number the targets give each
// its own.
TEST_F(BatchDataSafetyTest, TwoSourcesOfOneTargetCollide) {
    const fs::path ppm = sources_ / "pic.ppm";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "rose:", ppm.string()}));
    const fs::path bmp = Sample("sketch.bmp", "pic.bmp");
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "replacing" : "keeping");
        UseConfig(overwrite ? "replacing" : "keeping");
        Settings(overwrite);
        const fs::path dest = Folder(overwrite ? "out-replacing" : "out-keeping");
        const Run run = Convert({ppm, bmp}, dest);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("error: The target “pic.png” was written from another source earlier in this run, "
                               "so “pic.bmp” was not converted."),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("skipped"), std::string::npos) << run.out;
        // The first source's picture (the rose, 70 x 46).
        std::string size;
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%wx%h", (dest / "pic.png").string()}, &size));
        EXPECT_EQ(size, "70x46");
    }
    UseConfig("numbered");
    Start();
    G_origingParameterPtr->Batchchangestartindex = 1;
    G_origingParameterPtr->Batchstartindex = 1;
    G_origingParameterPtr->Batchindexstep = 1;
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    const fs::path dest = Folder("out-numbered");
    const Run run = Convert({ppm, bmp}, dest);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Contents(dest).size(), 2u) << run.out;
}

// The run's messages name a target and a source whose names Mac Roman
// cannot hold (and no FSSpec holds whole) by those names, not
// with question marks or stand-in names.
TEST_F(BatchDataSafetyTest, MessagesNameLongTargetsInTheirOwnScript) {
    const std::string stamm = "Stra\xC3\x9F" "e nach \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\xA6 \xC3\xBC" "ber dreiundsechzig Bytes";
    const fs::path ppm = sources_ / (stamm + ".ppm");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "rose:", ppm.string()}));
    const fs::path bmp = Sample("sketch.bmp", stamm + ".bmp");
    UseConfig("keeping");
    Settings(false);
    const fs::path dest = Folder("out-long");
    const Run run = Convert({ppm, bmp}, dest);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(fs::exists(dest / (stamm + ".png"))) << run.out;
    EXPECT_NE(run.out.find("error: The target \u201c" + stamm + ".png\u201d was written from another source earlier in "
                           "this run, so \u201c" + stamm + ".bmp\u201d was not converted."),
              std::string::npos)
        << run.out;
}

// With the warning before deleting on, the run that cannot ask stops before
// its first file with the warning's own words, not a bare alert number, and
// deletes nothing.
TEST_F(BatchDataSafetyTest, TheWarningBeforeDeletingIsPrintedInWords) {
    Settings(true, 1, 1);
    const fs::path dest = Folder("out");
    const fs::path harbour = Sample("harbour.png");
    const Run run = Convert({harbour}, dest);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(fs::exists(harbour));
    EXPECT_EQ(run.out.find("alert 2010"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("error: The source files will be deleted after they have been converted."),
              std::string::npos)
        << run.out;
}

// The run that stops at the warning writes the same lines whatever the
// number of processes converting: the warning once and the end of the run,
// no file of the list reported one by one.
TEST_F(BatchDataSafetyTest, TheStopAtTheWarningIsTheSameWhateverTheProcesses) {
    Settings(true, 1, 1);
    std::vector<fs::path> sources;
    for (int i = 0; i < 12; ++i) sources.push_back(Sample("icon.gif", "icon" + std::string(1, char('a' + i)) + ".gif"));
    std::vector<std::string> outputs;
    for (const char* threads : {"1", "4"}) {
        setenv("PIXVANE_THREADS", threads, 1);
        const Run run = Convert(sources, Folder(std::string("out-") + threads));
        unsetenv("PIXVANE_THREADS");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(run.out.find("was not converted"), std::string::npos) << run.out;
        std::string lines;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("destination folder: ", 0) != 0) lines += line + "\n";
        outputs.push_back(lines);
    }
    EXPECT_EQ(outputs[1], outputs[0]);
    for (const fs::path& s : sources) EXPECT_TRUE(fs::exists(s)) << s;
}

// A run whose last file fails has tried every file: it does not say it
// stopped before the end of the list; a failure that ends the run with files
// left untried does.
TEST_F(BatchDataSafetyTest, OnlyARunWithFilesLeftStoppedBeforeTheEndOfTheList) {
    Settings(true);
    const fs::path big = sources_ / "big.bmp";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "400x400", "plasma:", "-seed", "3", big.string()}));
    const fs::path small = Sample("icon.gif");
    const std::string stopped = "stopped before the end of the list";
    {
        const Run run = Convert({small, big}, Folder("last"), 16);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("error: 1 of 2 files not converted"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(stopped), std::string::npos) << run.out;
    }
    {
        const Run run = Convert({big, small}, Folder("first"), 16);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find(stopped), std::string::npos) << run.out;
    }
}

// A destination folder the user may not write is said to be one, by its
// name; not as a file that cannot be opened. (Root may write anywhere: the
// run is made as another user.)
TEST_F(BatchDataSafetyTest, ADestinationFolderThatCannotBeWrittenIsNamed) {
    if (geteuid() != 0 || !pvtool::Vorhanden("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
    Settings(true);
    const fs::path harbour = Sample("harbour.png");
    const fs::path dest = Folder("closed");
    for (const auto& e : fs::recursive_directory_iterator(root_))
        if (e.path() != dest) ASSERT_EQ(lchown(e.path().c_str(), 65534, 65534), 0) << e.path();
    ASSERT_EQ(chown(root_.c_str(), 65534, 65534), 0);
    fs::permissions(dest, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const Run run = Convert({harbour}, dest, 0, true);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("error: The destination folder “closed” cannot be written: you have no permission to "
                           "save files in it."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("permission to open"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::is_empty(dest));
    EXPECT_TRUE(fs::exists(harbour));
}

}  // namespace
