// The outside tools: every command reaches a stand-in tool (a script that
// records its arguments) with a file name full of quotes, $(...), backticks,
// blanks and a leading dash as one argument; dcraw's output lands in the
// private temporary folder; the exit status decides success; output past
// the cap is read and dropped; exiftool editors keep the file's dates.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Aliases.h"
#include "metadata/OutsideTools.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "prefs/prefs_test_support.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// If a shell ever expanded this name, touch would create pwned or pwned2, the files Pwned() looks
// for. It has no slash, so it stays a single file name.
const char* const kNastyName = "-it's \"a\" $(touch pwned) `touch pwned2` ; name.jpg";

class OutsideTools : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Made());
        log_ = (dir_ / "arguments.log").string();
        tool_ = (dir_ / "tool.sh").string();
        // The script ends each argument with a zero byte, which no argument can contain, so
        // blanks, quotes and line breaks in them survive. It appends, so several runs between two
        // calls of Received() add up. It writes to both output streams, and exits with
        // PV_TOOL_EXIT, or 0 if that is unset.
        const std::string script =
            "#!/bin/sh\n"
            "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$PV_TOOL_LOG\"; done\n"
            "printf 'line one\\nline two\\n'\n"
            "printf 'to stderr\\n' >&2\n"
            "exit ${PV_TOOL_EXIT:-0}\n";
        pvtool::Schreiben(tool_, std::vector<UInt8>(script.begin(), script.end()));
        chmod(tool_.c_str(), 0755);
        setenv("PV_TOOL_LOG", log_.c_str(), 1);
        unsetenv("PV_TOOL_EXIT");
        fs::create_directory(dir_ / "photos");
        nasty_ = (dir_ / "photos" / kNastyName).string();
        pvtool::Schreiben(nasty_, std::vector<UInt8>{0xFF, 0xD8, 0xFF, 0xD9});
        // The old paths have to be read before the setters below replace them, as TearDown puts
        // them back.
        savedExiftool_ = ExiftoolPath();
        savedBfconvert_ = BfconvertPath();
        savedInkfold_ = InkfoldPath();
        // The script must exist and be executable by now: a path that names no program leaves the
        // former tool in place, as the runner test shows with SetBfconvertPath.
        SetExiftoolPath(tool_);
        SetBfconvertPath(tool_);
        SetInkfoldPath(tool_);
    }
    void TearDown() override {
        // The tools where they were: a later suite's SVG or Bio-Formats file
        // would otherwise go to this test's stand-in.
        SetExiftoolPath(savedExiftool_);
        SetBfconvertPath(savedBfconvert_);
        SetInkfoldPath(savedInkfold_);
        unsetenv("PV_TOOL_LOG");
        unsetenv("PV_TOOL_EXIT");
    }

    FSSpec Spec(const std::string& path) {
        FSSpec spec{};
        pv::files::PathToSpec(path, spec);
        return spec;
    }
    // The argument lists the tool received since the last call, one per run.
    std::string savedExiftool_, savedBfconvert_, savedInkfold_;
    // Removing the log after reading makes the next call see later runs only. If no tool has run
    // there is no log, and the list comes back empty. Nothing marks where one run ends: two runs
    // give one joined list, as the "copy iptc" case expects.
    std::vector<std::string> Received() {
        const std::vector<UInt8> bytes = pvtool::Lesen(log_);
        fs::remove(log_);
        std::vector<std::string> args;
        std::string current;
        for (UInt8 b : bytes) {
            // The zero byte closes an argument, so an empty argument is kept as an empty string
            // instead of vanishing.
            if (b == 0) {
                args.push_back(current);
                current.clear();
            } else {
                current += char(b);
            }
        }
        return args;
    }
    // A command substitution would create its file in the working directory of the shell, so the
    // test's folder and the current directory are both searched.
    bool Pwned() { return fs::exists(dir_ / "pwned") || fs::exists(dir_ / "pwned2") || fs::exists("pwned"); }

    pvtest::TempDir dir_;
    std::string log_, tool_, nasty_;
};

TEST_F(OutsideTools, EveryCommandPassesTheFileNameAsOneArgument) {
    const FSSpec file = Spec(nasty_);
    const std::string thumb = (dir_ / "photos" / "thumb `x`.jpg").string();
    const std::string& n = nasty_;
    struct Case {
        const char* what;
        // The call is stored and made later in the loop, so the thumbnail file exists by then and
        // each run is followed directly by its own Received().
        std::function<OSErr()> call;
        std::vector<std::string> expected;
    };
    // The lists are compared whole, so order and number of arguments count too. An empty value,
    // such as the model in "camera info", yields no argument at all. The altitude -12.5 is split
    // into the amount 12.500000 and the reference "Below Sea Level". "copy iptc" takes two runs,
    // first deleting the old block and then copying the new one. "rebuild" differs from the other
    // edits in using -overwrite_original without the in-place form.
    const std::vector<Case> cases = {
        {"reset orientation",
         [&] {
             const FSSpec t = Spec(thumb);
             return ExiftoolResetOrientation(file, &t, false, true);
         },
         {"-exif:orientation=Horizontal", "-IFD1:orientation=Horizontal", "-ThumbnailImage<=" + thumb,
          "-overwrite_original_in_place", "--", n}},
        {"camera info",
         [&] {
             return ExiftoolSetCameraInfo(file, "Cam's \"X\" $(id)", "", "`uname`", "2020:01:02 03:04:05", false,
                                          false);
         },
         {"-EXIF:Make=Cam's \"X\" $(id)", "-EXIF:Software=`uname`", "-EXIF:DateTimeOriginal=2020:01:02 03:04:05",
          "-EXIF:CreateDate=2020:01:02 03:04:05", "-EXIF:ModifyDate=2020:01:02 03:04:05",
          "-overwrite_original_in_place", "--", n}},
        {"orientation 5",
         [&] { return ExiftoolSetOrientation(file, 5, false, false); },
         {"-EXIF:Orientation=Mirror horizontal and rotate 270 CW",
          "-IFD1:Orientation=Mirror horizontal and rotate 270 CW", "-overwrite_original_in_place", "--", n}},
        {"remove metadata",
         [&] { return ExiftoolRemoveMetadata(file, true, false, true, false, true, false, false); },
         {"-EXIF:all=", "-ICC_Profile=", "-XMP:all=", "-overwrite_original_in_place", "--", n}},
        {"gps",
         [&] { return ExiftoolSetGPS(file, 48.5, "N", 2.25, "E", -12.5, true, false, "", 0, "", 0, "", false, false); },
         {"-exif:GPSLatitude=48.500000000000000", "-exif:GPSLatitudeRef=N", "-exif:GPSLongitude=2.250000000000000",
          "-exif:GPSLongitudeRef=E", "-exif:GPSAltitude=12.500000", "-exif:GPSAltitudeRef=Below Sea Level",
          "-overwrite_original_in_place", "--", n}},
        {"delete gps",
         [&] { return ExiftoolDeleteGPS(file, false, false); },
         {"-geotag=", "-overwrite_original_in_place", "--", n}},
        {"private tags",
         [&] { return ExiftoolRemovePrivateTags(file, false, false); },
         {"-EXIF:UserComment=", "-EXIF:MakerNotes=", "-EXIF:Artist=", "-overwrite_original_in_place", "--", n}},
        {"rebuild",
         [&] { return ExiftoolRebuildMetadata(file, false, false); },
         {"-all=", "-tagsfromfile", "@", "-all:all", "-unsafe", "-overwrite_original", "--", n}},
        {"description",
         [&] { return ExiftoolClearDescriptionAndCopyright(file, false, false); },
         {"-EXIF:ImageDescription=", "-EXIF:Copyright=", "-overwrite_original_in_place", "--", n}},
        {"thumbnail",
         [&] { return ExiftoolRemoveThumbnail(file, false, false); },
         {"-ThumbnailImage=", "-overwrite_original_in_place", "--", n}},
        {"software",
         [&] { return ExiftoolRemoveSoftwareTags(file, "2021:01:01 00:00:00", false, false); },
         {"-EXIF:HostComputer=", "-EXIF:Software=", "-EXIF:ModifyDate=2021:01:01 00:00:00",
          "-overwrite_original_in_place", "--", n}},
        {"dates",
         [&] { return ExiftoolSetDates(file, "2021:01:01 00:00:00", false, false); },
         {"-EXIF:ModifyDate=2021:01:01 00:00:00", "-EXIF:DateTimeOriginal=2021:01:01 00:00:00",
          "-EXIF:CreateDate=2021:01:01 00:00:00", "-overwrite_original_in_place", "--", n}},
        {"copy iptc",
         [&] { return ExiftoolCopyIPTC(Spec(thumb), file, false, false); },
         {"-iptc:all=", "-overwrite_original_in_place", "--", n, "-tagsfromfile", thumb, "-iptc:all",
          "-overwrite_original_in_place", "--", n}},
        {"utf8",
         [&] { return ExiftoolConvertIPTCToUTF8(file, false, false); },
         {"-iptc:all", "-codedcharacterset=UTF8", "-overwrite_original_in_place", "--", n}},
        {"list tags",
         [&] {
             // The handle's bytes carry no closing zero to rely on, so the length comes from
             // GetHandleSize. Line feeds are expected as carriage returns, the error stream is
             // part of the text, and the language "DE" reaches the tool in lower case. The test
             // disposes of the handle, and folds the text check into the status because the loop
             // looks at nothing else.
             Handle h = nullptr;
             const OSErr err = ExiftoolListTags(file, h, Str255("DE"));
             const std::string text = h ? std::string(*h, std::size_t(GetHandleSize(h))) : "";
             if (h) DisposeHandle(h);
             return err == noErr && text == "line one\rline two\rto stderr\r" ? noErr : OSErr(-1);
         },
         {"-a", "-g1", "-lang", "de", "--", n}},
        {"bfconvert", [&] { return BfconvertRun(file, Spec(thumb), false); }, {n, thumb}},
        {"inkfold", [&] { return InkfoldRun(file, Spec(thumb), false); }, {n, thumb}},
    };
    // The file must be there before the loop, or its absence afterwards would say nothing about
    // Inkfold, whose case therefore comes last.
    pvtool::Schreiben(thumb, std::vector<UInt8>{1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), noErr);
        // Reading the log also clears it, so one case's arguments cannot leak into the next, even
        // after a failed comparison.
        EXPECT_EQ(Received(), c.expected);
    }
    // Inkfold's existing output was deleted before the run.
    EXPECT_FALSE(fs::exists(thumb));
    EXPECT_FALSE(Pwned());
    EXPECT_TRUE(fs::exists(nasty_));

    // A value outside 1 to 8 runs nothing.
    EXPECT_EQ(ExiftoolSetOrientation(file, 9, false, false), paramErr);
    // An empty log shows that the value was refused before a tool was started, not after.
    EXPECT_TRUE(Received().empty());
}

TEST_F(OutsideTools, DcrawWritesIntoThePrivateTemporaryFolder) {
    // A temporary folder of this test's own: other tests running beside it
    // make and remove their tools' files in the shared one.
    pv::prefs::testing::SavedEnv tmpdir("TMPDIR"), runtime("XDG_RUNTIME_DIR");
    fs::create_directories(dir_ / "tmp");
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    const FSSpec raw = Spec((dir_ / "photos" / "IMG 0001 $(x).CR2").string());
    pvtool::Schreiben(dir_ / "photos" / "IMG 0001 $(x).CR2", std::vector<UInt8>{'r', 'a', 'w'});
    FSSpec tiff{};
    // Fixed has 16 fraction bits, so 0x18000 is 98304 / 65536 = 1.5, the text expected after -b.
    // The two true flags show up as -w and -T, while the false ones leave no argument.
    ASSERT_EQ(DcrawDecodeRaw(Spec(tool_), raw, tiff, Fixed(0x18000), true, false, 3, false, false, true, 12), noErr);
    std::string out, folder;
    ASSERT_EQ(pv::files::SpecToPath(tiff, out), noErr);
    ASSERT_EQ(pv::files::FindFolderPath(kTemporaryFolderType, true, folder), noErr);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The added slash keeps a sibling such as "/tmp/ab" from passing for "/tmp/a".
    EXPECT_EQ(out.rfind(folder + "/", 0), 0u) << out;
    const std::vector<UInt8> bytes = pvtool::Lesen(out);
    // The file holds the standard output alone; the script's "to stderr" line must not get into
    // the image data.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "line one\nline two\n");
    // The decoded file is removed here so that it cannot be among the leftovers counted after the
    // failing run.
    fs::remove(out);
    EXPECT_EQ(Received(), std::vector<std::string>({"-b", "1.5", "-w", "-q", "3", "-k", "12", "-T", "-c",
                                                    (dir_ / "photos" / "IMG 0001 $(x).CR2").string()}));
    // Nothing was written beside the raw file.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "photos")) files += e.is_regular_file() ? 1 : 0;
    // The two are the oddly named photo from SetUp and the raw file.
    EXPECT_EQ(files, 2);

    // A failing run is an error, and leaves no output behind.
    setenv("PV_TOOL_EXIT", "3", 1);
    FSSpec thumb{};
    EXPECT_NE(DcrawExtractThumbnail(Spec(tool_), raw, thumb), noErr);
    EXPECT_EQ(Received(), std::vector<std::string>({"-e", "-c", (dir_ / "photos" / "IMG 0001 $(x).CR2").string()}));
    int left = 0;
    // The comparison adds 1 for each name that begins with "pv-tool-" and 0 otherwise.
    for (const auto& e : fs::directory_iterator(folder)) left += e.path().filename().string().rfind("pv-tool-", 0) == 0;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(ExiftoolRemoveThumbnail(Spec(nasty_), false, false), ioErr);
    Received();
}

TEST_F(OutsideTools, RunnerReadsToTheEndAndKeepsTheCap) {
    const std::string loud = (dir_ / "loud.sh").string();
    // 300000 bytes are more than a pipe usually buffers, so a runner that stopped reading at the
    // cap but kept the pipe open would leave the tool blocked and wait for it without end.
    const std::string script = "#!/bin/sh\nhead -c 300000 /dev/zero | tr '\\0' x\nexit 0\n";
    pvtool::Schreiben(loud, std::vector<UInt8>(script.begin(), script.end()));
    chmod(loud.c_str(), 0755);
    ToolResult r = RunTool({loud}, 1000);
    EXPECT_TRUE(r.Ok());
    // Cut output is reported by this flag and does not count as a failure: Ok() is still true, and
    // exactly the first 1000 bytes are kept.
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.output, std::string(1000, 'x'));
    // A tool that dies of a signal failed, whatever its status word holds.
    const std::string dies = (dir_ / "dies.sh").string();
    // The shell puts its own process number for $$, so the tool itself is killed and never reaches
    // an exit status.
    const std::string tod = "#!/bin/sh\nkill -9 $$\n";
    pvtool::Schreiben(dies, std::vector<UInt8>(tod.begin(), tod.end()));
    chmod(dies.c_str(), 0755);
    const ToolResult d = RunTool({dies});
    EXPECT_TRUE(d.started);
    // A tool ended by a signal has no exit status, so -1 stands in for one; started stays true,
    // which sets this apart from a program that could not be run.
    EXPECT_EQ(d.exitStatus, -1);
    EXPECT_FALSE(d.Ok());
    EXPECT_EQ(ToolStatus(d), ioErr);
    EXPECT_FALSE(RunTool({(dir_ / "missing").string()}).started);
    // A relative path is refused, so what runs does not depend on the current directory.
    EXPECT_FALSE(RunTool({"relative/tool"}).started);
    // A tool path that names no program leaves the installed one in place.
    SetBfconvertPath((dir_ / "missing").string());
    EXPECT_EQ(BfconvertPath(), tool_);
}

TEST_F(OutsideTools, ExiftoolEditorsKeepTheFileDates) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert))
        GTEST_SKIP() << "exiftool or ImageMagick is missing";
    SetExiftoolPath("/usr/bin/exiftool");
    ASSERT_EQ(ExiftoolPath(), "/usr/bin/exiftool");
    // The four bytes written by SetUp are no picture, so a real one is made under the same name
    // for exiftool to edit.
    fs::remove(nasty_);
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:red", nasty_}));
    const FSSpec file = Spec(nasty_);
    // Access and modification time both lie in 2001, so a rewritten file is newer by years and the
    // comparison does not hang on the clock's resolution.
    const struct utimbuf old = {1000000000, 1000000000};
    for (const bool keep : {true, false}) {
        // Each round starts from the old date again, so its result does not depend on the round
        // before.
        ASSERT_EQ(utime(nasty_.c_str(), &old), 0);
        UInt32 created = 0, before = 0, after = 0;
        ASSERT_EQ(Getfilecreationmodificationdate(file, created, before), noErr);
        ASSERT_EQ(ExiftoolSetCameraInfo(file, "Maker \"Q\"", "M $(1)", "", "", false, keep), noErr);
        std::string make;
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-s3", "-Make", "-Model", nasty_}, &make));
        // This proves that the edit took place; otherwise an unchanged date could simply mean that
        // nothing was written. The option -s3 prints bare values, one to a line.
        EXPECT_EQ(make, "Maker \"Q\"\nM $(1)\n");
        ASSERT_EQ(Getfilecreationmodificationdate(file, created, after), noErr);
        if (keep)
            EXPECT_EQ(after, before);
        else
            EXPECT_GT(after, before);
    }
}

}  // namespace
