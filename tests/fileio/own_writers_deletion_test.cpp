// Every file this program's writers make that its readers read back: with
// "batch delete files" on and its warning off, the command-line converter
// keeps the first two thirds of it (exit status 1, a line naming it), and
// deletes the whole file, unless its reader cannot tell whether it read the
// whole picture: such a file is kept too and its line says so. Which
// readers cannot tell is listed here, so that a reader that stops saying
// it read its picture whole is seen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fileio/WriterDispatch.h"
#include "prefs/Prefs.h"
#include "prefs/SaveCodes.h"
#include "save_test_support.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

class OwnWritersDeletion : public pvtest::SaveFixture {
protected:
    struct Run {
        int status = -1;
        std::string out;
    };
    Run Convert(const fs::path& source, const fs::path& destination) {
        fs::create_directories(destination);
        const std::vector<std::string> args{std::string(PV_BINARY_DIR) + "/pixvane", "-c",
                                            (fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" /
                                             "save-as-png.actions")
                                                .string(),
                                            source.string(), destination.string()};
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::Capture();
        options.err = pvtest::Stream::Null();
        const pvtest::ProcessResult result = pvtest::detail::RunProcessUncached(args, options);
        return Run{result.Exited() ? result.ExitCode() : 128 + WTERMSIG(result.status), result.out};
    }
};

TEST_F(OwnWritersDeletion, CutFilesStayWholeFilesGoUnlessTheirReaderCannotTell) {
    ASSERT_TRUE(fs::exists(std::string(PV_BINARY_DIR) + "/pixvane"));
    // The converter's settings: sources deleted, no warning, targets replaced.
    const std::string config = box.Path("config");
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    G_origingParameterPtr->Batchdeletefiles = 1;
    G_origingParameterPtr->Batchshowwarningbeforedelete = 0;
    G_origingParameterPtr->Batchoverwrite = 1;
    ASSERT_TRUE(Prefssichern());
    if (before) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");

    // Readers that have no length, count or end to check their data
    // against: every reader of a file these writers make tells.
    const std::set<std::string> cannotTell = {};
    const fs::path runs = box.Path("runs");
    std::set<std::string> toldCannot;
    int read = 0;
    pv::alerts::AnswerAlertsWith(1);
    for (SInt16 code = 1; code <= kSpeicherformatmax; ++code) {
        if (!Schreibervorhanden(code)) continue;
        const std::string format = Speicherformatname(code).str();
        SCOPED_TRACE(format);
        const Speicherformateintrag& e = Speicherformateintragholen(code);
        Bildrec* b = Bild(48, 32, e.typ ? e.typ : FourCC("PNGf"), 32);
        const std::string name = "w" + std::to_string(code);
        if (!Speichern(b, name)) continue;
        const std::string bytes = pvtest::FileSandbox::Read(Pfad(name));
        if (bytes.size() < 16) continue;
        const fs::path folder = runs / name;
        fs::create_directories(folder);
        const fs::path whole = folder / name, cut = folder / ("cut-" + name);
        pvtest::FileSandbox::Write(whole.string(), bytes);
        const std::string cutBytes = bytes.substr(0, bytes.size() * 2 / 3);
        pvtest::FileSandbox::Write(cut.string(), cutBytes);

        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const Run complete = Convert(whole, folder / "out-whole");
        const Run partial = Convert(cut, folder / "out-cut");
        if (before) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");

        // The cut file stays, whatever its reader made of it.
        EXPECT_EQ(partial.status, 1) << partial.out;
        EXPECT_TRUE(fs::exists(cut) && pvtest::FileSandbox::Read(cut.string()) == cutBytes) << partial.out;
        EXPECT_NE(partial.out.find("cut-" + name), std::string::npos) << partial.out;
        // Files the readers know only by their extension are not read here.
        if (fs::is_empty(folder / "out-whole")) continue;
        ++read;
        if (complete.out.find("its reader cannot tell whether it read the whole picture") != std::string::npos) {
            toldCannot.insert(format);
            EXPECT_TRUE(fs::exists(whole));
            EXPECT_EQ(complete.status, 1);
        } else {
            EXPECT_EQ(complete.status, 0) << complete.out;
            EXPECT_FALSE(fs::exists(whole)) << complete.out;
        }
    }
    EXPECT_GE(read, 30);
    EXPECT_EQ(toldCannot, cannotTell);
}

}  // namespace
