/*
 * Tests where temporary files are placed, how they are named and how the start-up clean-up removes
 * them. Each test gets a new fixture with its own sandbox; SetUp resets the shared name counter
 * and registers the scratch-folder source, and TearDown undoes the registration. The tests then
 * call the functions directly and compare returned specs, folder IDs and captured stderr with what
 * is really on disk. Several plant links, foreign files or wrong permissions first, so that a
 * wrong choice would show up as changed content. The last two fork a second process and
 * synchronise with it through pipes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "foundation/TempCopies.h"
#include "foundation/TempFiles.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;

// Kept at namespace scope because the source is registered as a plain function pointer, which has
// no way to reach a fixture member. Null stands for no scratch folder set.
AliasHandle g_scratch = nullptr;
AliasHandle TestScratch() { return g_scratch; }

class TempFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests predict exact names, so the number in them has to start at 1 whatever ran
        // before.
        G_tempcounter = 0;  // a new run
        pv::temp::SetScratchFolderSource(&TestScratch);
    }
    void TearDown() override {
        // Unregistered before the handle is disposed, so the registered source can't hand out a
        // dead alias.
        pv::temp::SetScratchFolderSource(nullptr);
        if (g_scratch) DisposeHandle(g_scratch);
        g_scratch = nullptr;
    }
    std::string TempItems() const { return box.Support() + "/Temp Items"; }
    // Uses EXPECT because ASSERT macros need a function returning void; on failure the caller goes
    // on with whatever path holds.
    std::string PathOf(const FSSpec& spec) {
        std::string path;
        EXPECT_EQ(pv::files::SpecToPath(spec, path), noErr);
        return path;
    }
    // Points the registered source at a folder, replacing an earlier alias. The handle is nulled
    // between disposing and making the new one, so TearDown can't dispose it twice if the call
    // fails. A failed ASSERT here leaves this helper, not the calling test.
    void UseScratch(const std::string& folder) {
        if (g_scratch) DisposeHandle(g_scratch);
        g_scratch = nullptr;
        ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(folder), g_scratch), noErr);
    }

    FileSandbox box;
};

TEST_F(TempFilesTest, WithoutAScratchFolderTheTempItemsFolderIsUsed) {
    SInt16 volume = 0;
    SInt32 dirID = 0;
    EXPECT_EQ(Gettemporaryfolder(volume, dirID), noErr);
    EXPECT_EQ(volume, kPVVolumeRefNum);
    EXPECT_EQ(dirID, FileSandbox::DirID(TempItems()));
    struct stat st {};
    // lstat doesn't follow links, so a link to a folder would fail the directory check below.
    ASSERT_EQ(lstat(TempItems().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder opened to others is closed again on use.
    chmod(TempItems().c_str(), 0777);
    EXPECT_EQ(Gettemporaryfolder(volume, dirID), noErr);
    ASSERT_EQ(lstat(TempItems().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempFilesTest, TemporaryNames) {
    const std::string pid = std::to_string(getpid());
    FSSpec first, second;
    // fnfErr is the good result here: the spec is filled in and no file of that name exists yet.
    // noErr, as further down, means a file was there and has been removed.
    EXPECT_EQ(Gettemporaryspec(first, Str255("x.tif")), fnfErr);
    EXPECT_EQ(Gettemporaryspec(second, Str255("x.tif")), fnfErr);
    EXPECT_EQ(first.name.str(), "pv_" + pid + "_1_tmp.x.tif");
    EXPECT_EQ(second.name.str(), "pv_" + pid + "_2_tmp.x.tif");
    EXPECT_EQ(PathOf(first), TempItems() + "/pv_" + pid + "_1_tmp.x.tif");
    EXPECT_EQ(G_tempcounter, 2);

    // An old file of the name is deleted: 0.
    G_tempcounter = 0;
    // With the counter back at 0 the next number is 1, so this file sits exactly on the name about
    // to be handed out.
    FileSandbox::Write(TempItems() + "/pv_" + pid + "_1_tmp.x.tif", "stale");
    EXPECT_EQ(Gettemporaryspec(first, Str255("x.tif")), noErr);
    EXPECT_FALSE(FileSandbox::Exists(TempItems() + "/pv_" + pid + "_1_tmp.x.tif"));

    // A long name is cut to 63 bytes and keeps its extension.
    FSSpec longSpec;
    // The previous call used number 1, so this one gets 2. The prefix up to and including "_tmp."
    // is the pid's digits plus 10 characters, and the 5 characters of ".jpeg" start at 63 - 5 =
    // 58, so the cut falls in the run of n's.
    Gettemporaryspec(longSpec, Str255(std::string(80, 'n') + ".jpeg"));
    EXPECT_EQ(longSpec.name.length(), 63);
    EXPECT_EQ(longSpec.name.str().substr(0, pid.size() + 10), "pv_" + pid + "_2_tmp.");
    EXPECT_EQ(longSpec.name.str().substr(58), ".jpeg");

    Str255 name;
    // Yields a bare name instead of a spec but draws on the same counter, hence number 3.
    Pvgettempfilename(name, Str255("clip.pict"));
    EXPECT_EQ(name.str(), "pv_" + pid + "_3_tmp.clip.pict");
}

TEST_F(TempFilesTest, TickNamesAreNeverTheSameTwice) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        FSSpec spec;
        // Unlike Gettemporaryspec, this reports noErr for a new name.
        ASSERT_EQ(Prvgettempspec(spec, Str255("convert.png")), noErr);
        const std::string n = spec.name.str();
        const std::string pid = std::to_string(getpid()) + "-";
        ASSERT_EQ(n.substr(0, pid.size()), pid) << n;
        const std::size_t dot = n.find('.');
        ASSERT_NE(dot, std::string::npos);
        // The search starts just after the hyphen; the first non-digit must be the first dot, so
        // nothing but digits may stand between them.
        EXPECT_EQ(n.find_first_not_of("0123456789", pid.size()), dot) << n;
        EXPECT_EQ(n.substr(dot), ".convert.png");
        names.insert(n);
    }
    // A set drops duplicates, so 50 entries after 50 rapid calls prove that no name came twice.
    EXPECT_EQ(names.size(), 50u);
}

TEST_F(TempFilesTest, NumberedNames) {
    FSSpec spec;
    EXPECT_EQ(Gettemporaryspecwithname(spec, Str255("Clipboard"), Str255("pdf")), noErr);
    EXPECT_EQ(spec.name, "Clipboard 1.pdf");
    // Files 1 and 3 leave a gap at 2. The next call must return the lowest free number, not one
    // above the highest, and it must not create the file itself.
    FileSandbox::Write(TempItems() + "/Clipboard 1.pdf", "1");
    FileSandbox::Write(TempItems() + "/Clipboard 3.pdf", "3");
    EXPECT_EQ(Gettemporaryspecwithname(spec, Str255("Clipboard"), Str255("pdf")), noErr);
    EXPECT_EQ(spec.name, "Clipboard 2.pdf");
    EXPECT_FALSE(FileSandbox::Exists(TempItems() + "/Clipboard 2.pdf"));
}

TEST_F(TempFilesTest, TheScratchFolder) {
    const std::string scratch = box.Path("work/Scratch");
    FileSandbox::Mkdir(scratch);
    // Set explicitly so that the folder starts out private whatever mode it was created with; the
    // later chmod is then the one thing that changes.
    chmod(scratch.c_str(), 0700);
    UseScratch(scratch);
    SInt16 volume = 0;
    SInt32 dirID = 0;
    // With verbose output on, a fallback would print a line, so empty stderr shows the scratch
    // folder was really accepted.
    box.Verbose(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Gettemporaryfolder(volume, dirID), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dirID, FileSandbox::DirID(scratch));

    // Others may write into it: not used.
    chmod(scratch.c_str(), 0777);
    testing::internal::CaptureStderr();
    // The call still succeeds when the scratch folder is refused; the reason appears just in the
    // message, here -5000 (afpAccessDenied) and below -43 (fnfErr).
    EXPECT_EQ(Gettemporaryfolder(volume, dirID), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PV: Resolve Scratchfolder: -5000 ; use now default temporary folder\n");
    EXPECT_EQ(dirID, FileSandbox::DirID(TempItems()));

    // Gone: the fallback is silent unless verbose output is on.
    std::filesystem::remove_all(scratch);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Gettemporaryfolder(volume, dirID), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PV: Resolve Scratchfolder: -43 ; use now default temporary folder\n");
    EXPECT_EQ(dirID, FileSandbox::DirID(TempItems()));
    box.Verbose(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Gettemporaryfolder(volume, dirID), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TempFilesTest, ATempItemsFolderThatIsNotPrivateIsNotUsed) {
    // A link in its place leads elsewhere: neither used nor emptied.
    const std::string elsewhere = box.Path("work/Documents");
    FileSandbox::Write(elsewhere + "/letter.txt", "dear");
    // The parent has to exist before the link can be made in it.
    FileSandbox::Mkdir(box.Support());
    ASSERT_EQ(symlink(elsewhere.c_str(), TempItems().c_str()), 0);
    SInt16 volume = 0;
    SInt32 dirID = 0;
    EXPECT_EQ(Gettemporaryfolder(volume, dirID), noErr);
    EXPECT_NE(dirID, FileSandbox::DirID(elsewhere));
    // With no scratch folder set and Temp Items refused, a third folder is used and the call still
    // returns noErr.
    EXPECT_EQ(dirID, FileSandbox::DirID(box.Path("run/pixvane")));
    testing::internal::CaptureStderr();
    Cleartempitems();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(FileSandbox::Read(elsewhere + "/letter.txt"), "dear");

    // Owned by someone else.
    std::filesystem::remove(TempItems());
    FileSandbox::Write(TempItems() + "/theirs.tmp", "x");
    // Giving a folder to another user needs privileges, so these checks are skipped when the tests
    // run as an ordinary user.
    if (chown(TempItems().c_str(), 4321, 4321) == 0) {
        EXPECT_EQ(pv::temp::PrivateTempItemsFolder(volume, dirID), afpAccessDenied);
        testing::internal::CaptureStderr();
        Cleartempitems();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(FileSandbox::Exists(TempItems() + "/theirs.tmp"));
    }
}

TEST_F(TempFilesTest, ANameTakenByALinkIsNeverWrittenThrough) {
    const std::string victim = box.Path("work/victim.txt");
    FileSandbox::Write(victim, "precious");
    FileSandbox::Mkdir(TempItems());
    // SetUp left the counter at 0, so this is the very name the next call will pick.
    const std::string planted = TempItems() + "/pv_" + std::to_string(getpid()) + "_1_tmp.out.txt";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    FSSpec spec;
    // noErr says something was deleted to free the name. It must be the link itself, so that the
    // file created next is a new one and the victim keeps its text.
    EXPECT_EQ(Gettemporaryspec(spec, Str255("out.txt")), noErr);
    SInt16 ref = 0;
    ASSERT_TRUE(Dateianlegenundoeffnen(spec, FourCC("PXVN"), FourCC("TEXT"), ref, false, 0));
    ASSERT_TRUE(Blockschreiben(ref, 3, "new", 0));
    ASSERT_EQ(Dateischliessen(ref), noErr);
    EXPECT_EQ(FileSandbox::Read(victim), "precious");
    EXPECT_EQ(FileSandbox::Read(planted), "new");
}

TEST_F(TempFilesTest, StartUpCleanUpDeletesAHundredFilesAndLogsThem) {
    FileSandbox::Mkdir(TempItems());
    // More than one clean-up may delete: 150 files lose 100 in the first pass and the other 50 in
    // the second.
    for (int i = 0; i < 150; ++i) FileSandbox::Write(TempItems() + "/pv_" + std::to_string(i) + "_tmp.x", "x");
    FileSandbox::Write(TempItems() + "/.DS_Store", "x");
    FileSandbox::Write(TempItems() + "/Sub/inner.tmp", "x");
    FileSandbox::Write(TempItems() + "/an alias", "x");
    ASSERT_EQ(Setaliasflag(FileSandbox::Spec(TempItems() + "/an alias")), noErr);
    // Files elsewhere are never touched.
    FileSandbox::Write(box.Path("run/pixvane/pv_1_tmp.x"), "x");

    box.Verbose(true);
    testing::internal::CaptureStderr();
    Cleartempitems();
    const std::string out = testing::internal::GetCapturedStderr();
    std::istringstream lines(out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // rfind with position 0 can match just at the start, so this is a prefix test.
        EXPECT_EQ(line.rfind("[PV] Deleting temporary cache file pv_", 0), 0u) << line;
        EXPECT_NE(line.find("_tmp.x with result 0"), std::string::npos) << line;
    }
    EXPECT_EQ(count, 100);
    const auto left = FileSandbox::List(TempItems());
    // 50 temporary files, .DS_Store, Sub, the alias file and its sidecar.
    EXPECT_EQ(left.size(), 54u);
    EXPECT_TRUE(FileSandbox::Exists(TempItems() + "/.DS_Store"));
    EXPECT_TRUE(FileSandbox::Exists(TempItems() + "/Sub/inner.tmp"));
    EXPECT_TRUE(FileSandbox::Exists(TempItems() + "/an alias"));
    EXPECT_TRUE(FileSandbox::Exists(box.Path("run/pixvane/pv_1_tmp.x")));

    testing::internal::CaptureStderr();
    Cleartempitems();
    const std::string second = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 50);

    // The lines are diagnostics: without verbose output the clean-up is silent.
    for (int i = 0; i < 3; ++i) FileSandbox::Write(TempItems() + "/pv_" + std::to_string(i) + "_tmp.x", "x");
    box.Verbose(false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Cleartempitems();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(FileSandbox::Exists(TempItems() + "/pv_0_tmp.x"));
}

// Another Pixvane process (a command-line conversion beside the window)
// works in the same folder. Its counter starts at 0 like ours: it must
// still never make our names, and a copy of its own is never deleted or
// overwritten by ours.
TEST_F(TempFilesTest, AnotherProcessNeverGetsOurNames) {
    // Both processes fork off with the same counter value, so they would clash if names depended
    // on the counter alone.
    G_tempcounter = 0;
    int pipe_[2];
    ASSERT_EQ(pipe(pipe_), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_[0]);
        FSSpec copy{};
        const char data[] = "the other process's picture";
        const OSErr err = Pvcreatetemporarycopy(data, SInt32(sizeof data - 1), Str255("dcm"), &copy, 1);
        const std::string answer = err == noErr ? copy.name.str() : std::string();
        ssize_t written = write(pipe_[1], answer.data(), answer.size());
        // _exit skips the fixture's destructor and the rest of the test run, which belong to the
        // parent.
        _exit(written == ssize_t(answer.size()) ? 0 : 1);
    }
    // While the parent held this end open, its read would block forever if the child sent nothing.
    // Closed, the read returns 0 and the check on n fails instead.
    close(pipe_[1]);
    char buffer[256];
    const ssize_t n = read(pipe_[0], buffer, sizeof buffer);
    close(pipe_[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GT(n, 0);
    const std::string theirs(buffer, std::size_t(n));
    ASSERT_EQ(FileSandbox::Read(TempItems() + "/" + theirs), "the other process's picture");

    FSSpec mine{};
    const char data[] = "our picture";
    ASSERT_EQ(Pvcreatetemporarycopy(data, SInt32(sizeof data - 1), Str255("dcm"), &mine, 1), noErr);
    // The child counted in its own copy of memory, so both copies were made at count 1 and still
    // got different names.
    EXPECT_EQ(G_tempcounter, 1);
    EXPECT_NE(mine.name.str(), theirs);
    EXPECT_EQ(FileSandbox::Read(TempItems() + "/" + theirs), "the other process's picture");
    EXPECT_EQ(FileSandbox::Read(PathOf(mine)), "our picture");
}

// The start-up clean-up leaves the folder alone while another Pixvane
// process uses it (its files may be in use); once that process has ended,
// the next clean-up empties it.
TEST_F(TempFilesTest, TheCleanUpKeepsTheFilesWhileAnotherProcessWorksThere) {
    FileSandbox::Mkdir(TempItems());
    for (int i = 1; i <= 3; ++i) FileSandbox::Write(TempItems() + "/pv_" + std::to_string(i) + "_tmp.x", "x");
    // The child reports through ready that it has used the folder; the parent ends it by closing
    // done, on which no byte is ever sent.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // The child must drop its own copy of the write end, or its read would never see end of
        // file and the parent would wait forever.
        close(done[1]);
        SInt16 volume = 0;
        SInt32 dirID = 0;
        const char ok = Gettemporaryfolder(volume, dirID) == noErr ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        char end = 0;
        while (read(done[0], &end, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 'y');

    box.Verbose(true);
    testing::internal::CaptureStderr();
    Cleartempitems();
    const std::string kept = testing::internal::GetCapturedStderr();
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(FileSandbox::Exists(TempItems() + "/pv_" + std::to_string(i) + "_tmp.x"));
    EXPECT_EQ(kept.find("[PV] Deleting"), std::string::npos) << kept;
    EXPECT_NE(kept.find("another Pixvane process"), std::string::npos) << kept;

    // Ends the child's read loop. Waiting for its exit before the next clean-up makes sure the
    // folder is no longer in use by then.
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    testing::internal::CaptureStderr();
    Cleartempitems();
    const std::string cleared = testing::internal::GetCapturedStderr();
    // Three lines for three files: the clean-up deletes them all and prints nothing else.
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), '\n'), 3) << cleared;
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(FileSandbox::Exists(TempItems() + "/pv_" + std::to_string(i) + "_tmp.x"));
}

}  // namespace
