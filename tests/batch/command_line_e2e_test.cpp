// The command-line batch mode end to end: the main program run in-process on
// copies of the sample images of examples/ with the example action files,
// against a private settings folder. ImageMagick judges the pixels of what
// was written: exact for lossless targets, within a JPEG tolerance for the
// half-size JPEGs. Also: what standard output says, the exit status, that a
// source that cannot be read does not stop the others, and what happens to
// targets that exist already. Whether standard output carries only the
// program's own lines is judged on build/pixvane run as its own process.

#include <gtest/gtest.h>

#include "foundation/Aliases.h"
#include "platform/files/Files.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/make-example-actions/ExampleActions.h"
#include "batch/CommandLineConversion.h"
#include "batch/ParallelConversion.h"
#include "batch/ReadAhead.h"
#include "foundation/WorkThreads.h"
#include "records/Aktionen.h"
#include "platform/files/Files.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SaveCodes.h"
#include "prefs/prefs_test_support.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/process.h"
#include "support/sanitizers.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples";

constexpr char kLaunched[] = "Pixvane launched in commandline mode";

// The sample images and the names the targets get per target format.
struct Sample {
    const char* source;
    const char* png;
    const char* jpeg;
    const char* tiff;
    bool lossySource;  // a JPEG: ImageMagick's decoding may differ by a unit
};
const Sample kSamples[] = {
    {"harbour.png", "harbour.png", "harbour.jpg", "harbour.tif", false},
    {"photo.jpeg", "photo.png", "photo.jpg", "photo.tif", true},
    {"scan.tif", "scan.png", "scan.jpg", "scan.tif", false},
    {"sketch.bmp", "sketch.png", "sketch.jpg", "sketch.tif", false},
    {"icon.gif", "icon.png", "icon.jpg", "icon.tif", false},
};

// Decoded pixels (8-bit RGB, alpha dropped) as ImageMagick sees them.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<UInt8> rgb;
};

bool Decode(const fs::path& file, const std::vector<std::string>& operations, Raster& out) {
    std::vector<std::string> args{pvtool::kConvert, file.string()};
    args.insert(args.end(), operations.begin(), operations.end());
    for (const char* a : {"-alpha", "off", "-depth", "8", "ppm:-"}) args.push_back(a);
    std::string ppm;
    if (!pvtool::Ausfuehren(args, &ppm)) return false;
    std::istringstream in(ppm);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || out.width <= 0 || out.height <= 0) return false;
    const std::size_t size = std::size_t(out.width) * std::size_t(out.height) * 3;
    const std::size_t offset = std::size_t(in.tellg());
    if (ppm.size() < offset + size) return false;
    out.rgb.assign(ppm.begin() + std::ptrdiff_t(offset), ppm.begin() + std::ptrdiff_t(offset + size));
    return true;
}

struct Difference {
    int max = 0;
    double mean = 0;
};

Difference Compare(const Raster& a, const Raster& b) {
    Difference d;
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return {255, 255};
    long sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const int diff = std::abs(int(a.rgb[i]) - int(b.rgb[i]));
        d.max = std::max(d.max, diff);
        sum += diff;
    }
    d.mean = double(sum) / double(a.rgb.size());
    return d;
}

// "width height" of an image as ImageMagick's identify reads it.
std::string Size(const fs::path& file) {
    std::string size;
    if (!pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%w %h", file.string()}, &size)) return "unreadable";
    return size;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

class CommandLineEndToEndTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
        PrefsStoreTest::SetUp();
        sources_ = fs::path(root_) / "sources";
        fs::create_directories(sources_);
        for (const Sample& s : kSamples) fs::copy_file(kExamples / "images" / s.source, sources_ / s.source);
    }
    void TearDown() override {
        Aktionenloeschen();
        PrefsStoreTest::TearDown();
    }

    fs::path NewFolder(const std::string& name) {
        const fs::path p = fs::path(root_) / name;
        fs::create_directories(p);
        return p;
    }

    std::vector<std::string> SourcePaths() const {
        std::vector<std::string> paths;
        for (const Sample& s : kSamples) paths.push_back((sources_ / s.source).string());
        return paths;
    }

    struct Run {
        int status = -1;
        bool saved = false;
        std::string out;
        std::vector<std::string> lines;
    };

    // pixvane -c <actions> <sources...> <destination>
    Run Convert(const fs::path& actions, const std::vector<std::string>& sources, const fs::path& destination) {
        std::vector<std::string> args{"pixvane", "-c", actions.string()};
        args.insert(args.end(), sources.begin(), sources.end());
        args.push_back(destination.string());
        const pvtest::ConverterRun caught = pvtest::RunMainProgramCaught(args);
        Run run;
        run.status = caught.status;
        run.saved = caught.settingsSaved;
        run.out = caught.out;
        run.lines = Lines(run.out);
        return run;
    }

    // The first lines of every run that reaches the conversion.
    static void ExpectHead(const Run& run, std::size_t sources, const fs::path& actions, const fs::path& destination) {
        const std::vector<std::string> head = {kLaunched, "files to process: " + std::to_string(sources),
                                               "use batch settings: " + actions.string(),
                                               "destination folder: " + destination.string()};
        ASSERT_GE(run.lines.size(), head.size()) << run.out;
        for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(run.lines[i], head[i]) << run.out;
    }

    // build/pixvane itself, as a terminal starts it, in this test's settings
    // folders (the environment): its standard output and standard error
    // apart.
    struct ProcessRun {
        int status = -1;
        std::string out;
        std::string err;
    };
    // `launcher`: a program that starts it (with its own arguments first).
    ProcessRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher = {}) {
        ProcessRun run;
        const std::string binary = std::string(PV_BINARY_DIR) + "/pixvane";
        EXPECT_TRUE(fs::exists(binary)) << binary;
        std::vector<std::string> args = launcher;
        args.push_back(binary);
        args.insert(args.end(), arguments.begin(), arguments.end());
        const std::string outFile = root_ + "/stdout.txt", errFile = root_ + "/stderr.txt";
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::File(outFile);
        options.err = pvtest::Stream::File(errFile);
        const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
        EXPECT_TRUE(result.started);
        if (!result.started) return run;
        run.status = result.Exited() ? result.ExitCode() : 128 + WTERMSIG(result.status);
        const std::vector<UInt8> out = pvtool::Lesen(outFile), err = pvtool::Lesen(errFile);
        run.out.assign(out.begin(), out.end());
        run.err.assign(err.begin(), err.end());
        return run;
    }

    // Stores one setting before the run, as an earlier session would have.
    void StoreSetting(void (*change)(Parameterrec&)) {
        Start();
        change(*G_origingParameterPtr);
        ASSERT_TRUE(Prefssichern());
        pv::prefs::ReleaseSettings();
    }

    static fs::path Actions(const char* name) { return kExamples / name; }

    fs::path sources_;
};

TEST_F(CommandLineEndToEndTest, ExampleActionFilesConvertEverySampleAsImageMagickConfirms) {
    struct Job {
        const char* actions;
        const char* Sample::*target;
        std::vector<std::string> reference;  // ImageMagick's operations on the source
        bool exact;                          // lossless target: the same pixels
    };
    const std::vector<Job> jobs = {
        {"save-as-png.actions", &Sample::png, {}, true},
        // The example turns clockwise, as ImageMagick's -rotate 90 does.
        {"rotate-90-save-as-tiff.actions", &Sample::tiff, {"-rotate", "90"}, true},
        {"scale-50-save-as-jpeg.actions", &Sample::jpeg, {"-resize", "50%"}, false},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.actions);
        const fs::path dest = NewFolder(std::string("out-") + job.actions);
        const fs::path actions = Actions(job.actions);
        const Run run = Convert(actions, SourcePaths(), dest);
        EXPECT_EQ(run.status, 0) << run.out;
        ExpectHead(run, std::size(kSamples), actions, dest);
        // Then one progress line per source, in order, and no error; no
        // diagnostic line (the JPEG writer's codec and quality among them)
        // comes between them.
        const std::vector<std::string> progress(run.lines.begin() + 4, run.lines.end());
        ASSERT_EQ(progress.size(), std::size(kSamples)) << run.out;
        for (std::size_t i = 0; i < std::size(kSamples); ++i) {
            const std::string& line = progress[i];
            const std::string name = kSamples[i].source;
            EXPECT_TRUE(line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
                << line;
        }

        std::vector<std::string> expectedNames;
        for (const Sample& s : kSamples) expectedNames.push_back(s.*(job.target));
        // Sidecars ("._name") may carry the kept creation dates.
        std::vector<std::string> written;
        for (const auto& e : fs::directory_iterator(dest)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("._", 0) != 0) written.push_back(name);
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, expectedNames) << "no temporary files, every target named by its format";

        for (const Sample& s : kSamples) {
            SCOPED_TRACE(s.source);
            Raster ours, reference;
            ASSERT_TRUE(Decode(dest / (s.*(job.target)), {}, ours));
            ASSERT_TRUE(Decode(sources_ / s.source, job.reference, reference));
            ASSERT_EQ(ours.width, reference.width);
            ASSERT_EQ(ours.height, reference.height);
            const Difference d = Compare(ours, reference);
            if (job.exact && !s.lossySource) {
                EXPECT_EQ(d.max, 0);
            } else if (job.exact) {
                EXPECT_LE(d.max, 3) << "the same JPEG decoded twice";
            } else {
                // Another scaling filter, then JPEG at the default quality
                // with its chroma subsampling: measured means are 6 to 8.
                EXPECT_LE(d.mean, 10.0) << "half size, then JPEG";
            }
        }
        // The sources stay as they were.
        for (const Sample& s : kSamples)
            EXPECT_EQ(pvtool::Lesen(sources_ / s.source), pvtool::Lesen(kExamples / "images" / s.source));
    }
}

TEST_F(CommandLineEndToEndTest, UnreadableSourceDoesNotStopTheOthersButTheStatusSaysSo) {
    // A file whose name promises a PNG but whose bytes are not one, between
    // two good files.
    const fs::path broken = sources_ / "broken.png";
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("\x89PNG\r\n\x1a\n this is not a picture", f);
        std::fclose(f);
    }
    const fs::path dest = NewFolder("out");
    const fs::path actions = Actions("save-as-png.actions");
    const Run run = Convert(actions, {(sources_ / "harbour.png").string(), broken.string(), (sources_ / "scan.tif").string()},
                            dest);
    EXPECT_NE(run.status, 0) << run.out;
    ExpectHead(run, 3, actions, dest);
    EXPECT_TRUE(Contains(run.lines, "error: broken.png was not converted")) << run.out;
    EXPECT_TRUE(Contains(run.lines, "error: 1 of 3 files not converted")) << run.out;
    EXPECT_TRUE(fs::exists(dest / "harbour.png"));
    EXPECT_TRUE(fs::exists(dest / "scan.png"));
    EXPECT_FALSE(fs::exists(dest / "broken.png"));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dest))
        files += e.is_regular_file() && e.path().filename().string().rfind("._", 0) != 0 ? 1 : 0;
    EXPECT_EQ(files, 2u) << "nothing half-written is left";
    EXPECT_TRUE(run.saved);
}

// A batch result gets a sidecar only for what the user set on its source
// (here a label) and is never invisible: it arrives from its hidden
// temporary name visible, and a plain source's result has no sidecar at all.
TEST_F(CommandLineEndToEndTest, ResultsCarryALabelVisiblyAndNoSidecarOtherwise) {
    const fs::path labelled = sources_ / "labelled.png";
    fs::copy_file(sources_ / "harbour.png", labelled);
    FSSpec spec{};
    ASSERT_EQ(pv::files::PathToSpec(labelled.string(), spec), noErr);
    ASSERT_EQ(originSetFileLabel(spec, 2), noErr);
    ASSERT_TRUE(fs::exists(sources_ / "._labelled.png"));
    const fs::path dest = NewFolder("out");
    const Run run = Convert(Actions("save-as-png.actions"), {labelled.string(), (sources_ / "scan.tif").string()}, dest);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(fs::exists(dest / "._scan.png")) << "nothing needs a sidecar";
    FSSpec result{};
    ASSERT_EQ(pv::files::PathToSpec((dest / "labelled.png").string(), result), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&result, &info), noErr);
    EXPECT_EQ(info.fdFlags & kIsInvisible, 0) << "the result is visible";
    SInt32 label = 0;
    ASSERT_EQ(originGetFileLabel(result, label), noErr);
    EXPECT_EQ(label, 2);
}

// With several threads the next source is loaded while the current image is
// saved: the files written, their pixels (ImageMagick's decode) and the lines
// of the run, in their order and each message after its own file's line,
// are those of the one-thread run.
TEST_F(CommandLineEndToEndTest, ReadAheadRunWritesAndReportsWhatTheOneThreadRunDoes) {
    const fs::path broken = sources_ / "broken.png", cut = sources_ / "cut.jpeg";
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("\x89PNG\r\n\x1a\n this is not a picture", f);
        std::fclose(f);
        const std::vector<UInt8> photo = pvtool::Lesen(sources_ / "photo.jpeg");
        ASSERT_GT(photo.size(), 1000u);
        f = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(photo.data(), 1, photo.size() * 2 / 3, f);
        std::fclose(f);
    }
    const std::vector<std::string> order = {"harbour.png", "broken.png", "photo.jpeg", "cut.jpeg",
                                            "scan.tif",    "sketch.bmp", "icon.gif"};
    std::vector<std::string> sources;
    for (const std::string& name : order) sources.push_back((sources_ / name).string());
    const fs::path actions = Actions("save-as-png.actions");

    struct Outcome {
        fs::path dest;
        Run run;
        SInt32 taken = 0;
    };
    std::vector<Outcome> outcomes;
    // The read-ahead works inside one process: the files of this run are not
    // spread over processes of their own.
    pv::batch::detail::AllowParallelFiles(false);
    for (const int threads : {1, 4}) {
        Outcome o;
        o.dest = NewFolder("out-" + std::to_string(threads));
        pv::threads::Arbeitsthreadssetzen(threads);
        const SInt32 before = pv::batch::detail::ReadAheadLoadsTaken();
        o.run = Convert(actions, sources, o.dest);
        o.taken = pv::batch::detail::ReadAheadLoadsTaken() - before;
        pv::threads::Arbeitsthreadssetzen(0);
        Aktionenloeschen();
        outcomes.push_back(o);
    }
    pv::batch::detail::AllowParallelFiles(true);
    const Outcome &one = outcomes[0], &four = outcomes[1];
    EXPECT_EQ(one.taken, 0);
    // Loaded ahead: every source that follows a file being saved (not the
    // first, nor the one after the unreadable file).
    EXPECT_EQ(four.taken, SInt32(order.size()) - 2);

    // The same lines in the same order, but for the destination's.
    EXPECT_NE(one.run.status, 0);
    EXPECT_EQ(four.run.status, one.run.status);
    auto withoutDestination = [](std::vector<std::string> lines) {
        std::erase_if(lines, [](const std::string& l) { return l.rfind("destination folder: ", 0) == 0; });
        return lines;
    };
    EXPECT_EQ(withoutDestination(four.run.lines), withoutDestination(one.run.lines)) << four.run.out;

    // Each message comes after its own file's progress line and before the next one's.
    const std::vector<std::string>& lines = four.run.lines;
    auto at = [&](const std::string& prefix) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        return it == lines.end() ? std::ptrdiff_t(-1) : it - lines.begin();
    };
    const std::ptrdiff_t refused = at("error: broken.png was not converted");
    ASSERT_GE(refused, 0) << four.run.out;
    EXPECT_GT(refused, at("Converting broken.png")) << four.run.out;
    EXPECT_LT(refused, at("Converting photo.jpeg")) << four.run.out;
    const auto damaged = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("error: ", 0) == 0 && l.find("cut.jpeg") != std::string::npos;
    });
    ASSERT_NE(damaged, lines.end()) << four.run.out;
    EXPECT_GT(damaged - lines.begin(), at("Converting cut.jpeg")) << four.run.out;
    EXPECT_LT(damaged - lines.begin(), at("Converting scan.tif")) << four.run.out;

    // The same files with the same pixels.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(one.dest)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> fourNames;
    for (const auto& e : fs::directory_iterator(four.dest)) fourNames.push_back(e.path().filename().string());
    std::sort(fourNames.begin(), fourNames.end());
    EXPECT_EQ(fourNames, names);
    EXPECT_EQ(names.size(), order.size() - 1) << "all but the unreadable source";
    for (const std::string& name : names) {
        if (name.rfind("._", 0) == 0) continue;
        Raster a, b;
        ASSERT_TRUE(Decode(one.dest / name, {}, a)) << name;
        ASSERT_TRUE(Decode(four.dest / name, {}, b)) << name;
        EXPECT_EQ(Compare(a, b).max, 0) << name;
    }
}

// A run of frames for a batch movie loads several sources at once: the run
// on four threads writes the lines of the one-thread run in their order
// (each message after its own file's line), fails the same files and makes
// a movie of the same frames (ffmpeg's decode of every frame), while more
// than one source was loaded ahead at a time.
TEST_F(CommandLineEndToEndTest, MovieRunLoadsSeveralFramesAtOnceAndMakesTheMovieOfOneThread) {
    if (!pvtool::Vorhanden("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    StoreSetting(+[](Parameterrec& p) {
        p.Savemoviekind = 1;
        p.Savemoviesize = 0;
        p.Savemoviesize2 = 0;
        p.Savemoviewidth = 64;
        p.Savemovieheight = 48;
    });
    const fs::path actions = fs::path(root_) / "to-movie.actions";
    {
        Aktionenloeschen();
        ASSERT_TRUE(pv::examples::AppendTargetFormat(kFilmcode));
        FSSpec spec;
        const OSErr made = pv::files::PathToSpec(actions.string(), spec);
        ASSERT_TRUE(made == noErr || made == fnfErr);
        Aktionensave(spec);
        Aktionenloeschen();
    }
    // 16 PNG frames of their own colours; the 6th is no picture, the 11th
    // is cut short (a frame of what could be read).
    std::vector<std::string> sources;
    for (int i = 0; i < 16; ++i) {
        const fs::path png = sources_ / ("f" + std::to_string(10 + i) + ".png");
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "plasma:", "-fill",
                                        "rgb(" + std::to_string(i * 15) + ",80,200)", "-colorize", "40",
                                        png.string()}));
        if (i == 5) {
            pvtool::Schreiben(png, std::vector<UInt8>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 'n', 'o'});
        } else if (i == 10) {
            std::vector<UInt8> d = pvtool::Lesen(png);
            ASSERT_GT(d.size(), 2000u);
            d.resize(d.size() * 2 / 3);
            pvtool::Schreiben(png, d);
        }
        sources.push_back(png.string());
    }
    pv::prefs::testing::SavedEnv runtimeBefore("XDG_RUNTIME_DIR");
    const fs::path runtime = NewFolder("runtime");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    struct Outcome {
        Run run;
        std::string frames;
        SInt32 taken = 0, atOnce = 0;
    };
    std::vector<Outcome> outcomes;
    pv::batch::detail::AllowParallelFiles(false);
    for (const int threads : {1, 4}) {
        Outcome o;
        const fs::path dest = NewFolder("movie-" + std::to_string(threads));
        pv::threads::Arbeitsthreadssetzen(threads);
        const SInt32 before = pv::batch::detail::ReadAheadLoadsTaken();
        pv::batch::detail::ResetReadAheadMostAtOnce();
        o.run = Convert(actions, sources, dest);
        o.taken = pv::batch::detail::ReadAheadLoadsTaken() - before;
        o.atOnce = pv::batch::detail::ReadAheadMostAtOnce();
        pv::threads::Arbeitsthreadssetzen(0);
        Aktionenloeschen();
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-i", (dest / "Movie.mov").string(),
                                        "-f", "framemd5", "-"},
                                       &o.frames))
            << o.run.out;
        outcomes.push_back(o);
    }
    pv::batch::detail::AllowParallelFiles(true);
    const Outcome &one = outcomes[0], &four = outcomes[1];
    EXPECT_EQ(one.taken, 0);
    // Every source but the first was loaded ahead, the one after the
    // unreadable file too (asked for by the steps before it).
    EXPECT_EQ(four.taken, SInt32(sources.size()) - 1);
    EXPECT_GT(four.atOnce, 1);

    EXPECT_NE(one.run.status, 0);
    EXPECT_EQ(four.run.status, one.run.status);
    auto withoutDestination = [](std::vector<std::string> lines) {
        std::erase_if(lines, [](const std::string& l) { return l.rfind("destination folder: ", 0) == 0; });
        return lines;
    };
    EXPECT_EQ(withoutDestination(four.run.lines), withoutDestination(one.run.lines)) << four.run.out;
    const std::vector<std::string>& lines = four.run.lines;
    auto at = [&](const std::string& prefix) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        return it == lines.end() ? std::ptrdiff_t(-1) : it - lines.begin();
    };
    const std::ptrdiff_t refused = at("error: f15.png was not converted");
    ASSERT_GE(refused, 0) << four.run.out;
    EXPECT_GT(refused, at("Converting f15.png")) << four.run.out;
    EXPECT_LT(refused, at("Converting f16.png")) << four.run.out;

    // The same frames: 15 of them (the unreadable file makes none).
    EXPECT_FALSE(one.frames.empty());
    EXPECT_EQ(four.frames, one.frames);
    std::size_t frames = 0;
    for (const std::string& l : Lines(one.frames)) frames += !l.empty() && l[0] != '#';
    EXPECT_EQ(frames, sources.size() - 1) << one.frames;
}

TEST_F(CommandLineEndToEndTest, MissingSourceStopsBeforeAnyConversion) {
    const fs::path dest = NewFolder("out");
    const fs::path actions = Actions("save-as-png.actions");
    const std::string gone = (sources_ / "gone.png").string();
    const Run run = Convert(actions, {(sources_ / "harbour.png").string(), gone}, dest);
    EXPECT_NE(run.status, 0);
    ExpectHead(run, 2, actions, dest);
    ASSERT_EQ(run.lines.size(), 5u) << run.out;
    EXPECT_EQ(run.lines[4], "file not found: " + gone);
    EXPECT_TRUE(fs::is_empty(dest));
    EXPECT_FALSE(run.saved);
}

// The program saves its settings at its end: a run that changes one (every
// conversion counts the files it opened and saved) writes the file anew, a
// new file renamed over the old one; a run that changes none leaves the
// file as it was, the same file with the same time and bytes.
TEST_F(CommandLineEndToEndTest, SettingsAreWrittenAtTheEndOnlyWhenTheRunChangedThem) {
    const fs::path dest = NewFolder("out");
    const std::string actions = Actions("save-as-png.actions").string();
    const std::string source = (sources_ / "harbour.png").string();
    const ProcessRun first = RunProgram({"-c", actions, source, dest.string()});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string path = PlistPath(config_);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0) << path;
    const std::string bytes = ReadFile(path);
    const pv::prefs::PlistDict firstStore = ReadStore(config_);

    fs::remove(dest / "harbour.png");
    const ProcessRun second = RunProgram({"-c", actions, source, dest.string()});
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    const pv::prefs::PlistDict secondStore = ReadStore(config_);
    ASSERT_TRUE(firstStore.count("opened files") && secondStore.count("opened files"));
    EXPECT_EQ(secondStore.at("opened files").integer, firstStore.at("opened files").integer + 1);
    EXPECT_EQ(secondStore.at("saved files").integer, firstStore.at("saved files").integer + 1);

    // An unknown command ends with the shutdown, which saves the settings:
    // nothing changed, nothing is written.
    const std::string written = ReadFile(path);
    const ProcessRun unknown = RunProgram({"-x", actions, source, dest.string()});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.out.find("unknown Command: -x"), std::string::npos) << unknown.out;
    struct stat untouched {};
    ASSERT_EQ(stat(path.c_str(), &untouched), 0);
    EXPECT_EQ(untouched.st_ino, after.st_ino);
    EXPECT_EQ(untouched.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(untouched.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(path), written);
    EXPECT_NE(written, bytes);
}

TEST_F(CommandLineEndToEndTest, SettingsFileWithoutActionsEndsTheRun) {
    const fs::path empty = sources_ / "empty.actions";
    std::fclose(std::fopen(empty.c_str(), "w"));
    const fs::path dest = NewFolder("out");
    const Run run = Convert(empty, {(sources_ / "harbour.png").string()}, dest);
    EXPECT_NE(run.status, 0);
    ASSERT_GE(run.lines.size(), 4u) << run.out;
    EXPECT_EQ(run.lines[2], "use batch settings: " + empty.string());
    EXPECT_EQ(run.lines.back(), "error: the batch settings file holds no actions");
    // Before it, the reading's own message, echoed from its alert.
    EXPECT_GE(std::count_if(run.lines.begin(), run.lines.end(),
                            [](const std::string& l) { return l.rfind("error: ", 0) == 0; }),
              2)
        << run.out;
    EXPECT_TRUE(fs::is_empty(dest));
}

TEST_F(CommandLineEndToEndTest, ExistingTargetsAreReplacedOnlyWhenTheSettingsSaySo) {
    struct Case {
        const char* name;
        UInt8 overwrite;
        bool replaced;
    };
    const Case cases[] = {{"batch overwrite on: replaced", 1, true},
                          {"batch overwrite off, nobody to ask: kept", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseConfig(std::string("cfg-") + std::to_string(c.overwrite));
        StoreSetting(c.overwrite ? +[](Parameterrec& p) { p.Batchoverwrite = 1; }
                                 : +[](Parameterrec& p) { p.Batchoverwrite = 0; });
        const fs::path dest = NewFolder(std::string("out-") + std::to_string(c.overwrite));
        // An older file of the target's name, and one the run does not touch.
        const std::vector<UInt8> old = pvtool::Lesen(kExamples / "images" / "icon.gif");
        pvtool::Schreiben(dest / "harbour.png", old);
        pvtool::Schreiben(dest / "other.png", old);
        const Run run = Convert(Actions("save-as-png.actions"), {(sources_ / "harbour.png").string()}, dest);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(pvtool::Lesen(dest / "other.png"), old);
        if (c.replaced) {
            Raster ours, source;
            ASSERT_TRUE(Decode(dest / "harbour.png", {}, ours));
            ASSERT_TRUE(Decode(sources_ / "harbour.png", {}, source));
            EXPECT_EQ(Compare(ours, source).max, 0);
        } else {
            EXPECT_EQ(pvtool::Lesen(dest / "harbour.png"), old);
        }
        std::size_t files = 0;
        for (const auto& e : fs::directory_iterator(dest))
            files += e.is_regular_file() && e.path().filename().string().rfind("._", 0) != 0 ? 1 : 0;
        EXPECT_EQ(files, 2u) << "no second copy and no temporary file";
    }
}

// Standard output of `pixvane -c` is the program's own lines only: the
// launch, the counts and settings, one progress line per file, "error:" lines
// and the summary, with and without verbose output. The diagnostic lines of
// everything a run passes through (action file, readers, margins with an
// alpha channel, the JPEG writer's codec and quality, file creation) go to
// standard error, and only when verbose.
TEST_F(CommandLineEndToEndTest, StandardOutputCarriesOnlyTheProgramsOwnLinesWithAndWithoutVerbose) {
    const fs::path broken = sources_ / "broken.png";
    pvtool::Schreiben(broken, std::vector<UInt8>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 'n', 'o'});
    const fs::path alpha = sources_ / "alpha.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "gradient:red-blue", "-alpha", "set", "-channel",
                                    "A", "-evaluate", "set", "50%", "+channel", "png32:" + alpha.string()}));
    // Margins of 1, 2, 3 and 4 pixels, then JPEG.
    const fs::path actions = fs::path(root_) / "margins-save-as-jpeg.actions";
    {
        Aktionenloeschen();
        Aktionrec* margins = Aktionneu(0);
        ASSERT_NE(margins, nullptr);
        margins->Zahl[0] = 1;   // left
        margins->Zahl[1] = 2;   // top
        margins->Zahl[2] = 3;   // right
        margins->Zahl[3] = 4;  // bottom
        Aktionanhaengen(margins);
        ASSERT_TRUE(pv::examples::AppendTargetFormat(pv::examples::kSaveCodeJpeg));
        FSSpec spec;
        const OSErr made = pv::files::PathToSpec(actions.string(), spec);
        ASSERT_TRUE(made == noErr || made == fnfErr);
        Aktionensave(spec);
        Aktionenloeschen();
        ASSERT_TRUE(fs::exists(actions));
    }
    const std::vector<std::string> names = {"harbour.png", "broken.png", "alpha.png", "icon.gif"};

    std::string quietOut;
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "not verbose");
        UseConfig(verbose ? "cfg-verbose" : "cfg-quiet");
        StoreSetting(verbose ? +[](Parameterrec& p) { p.Miscverboseconsole = 1; }
                             : +[](Parameterrec& p) { p.Miscverboseconsole = 0; });
        const fs::path dest = NewFolder(verbose ? "out-verbose" : "out-quiet");
        std::vector<std::string> args{"-c", actions.string()};
        for (const std::string& n : names) args.push_back((sources_ / n).string());
        args.push_back(dest.string());
        const ProcessRun run = RunProgram(args);
        EXPECT_EQ(run.status, 1) << "one source was not converted\n" << run.out;

        // Standard output: the head, then per source its progress line, in
        // order, the failed one followed by its "error:" line; at the end
        // the count of files not converted. Nothing else but "error:" lines.
        const std::vector<std::string> lines = Lines(run.out);
        const std::vector<std::string> head = {kLaunched, "files to process: 4",
                                               "use batch settings: " + actions.string(),
                                               "destination folder: " + dest.string()};
        ASSERT_GT(lines.size(), head.size()) << run.out;
        for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << run.out;
        const std::string& first = lines[head.size()];
        ASSERT_TRUE(first.size() > names[0].size() && first.ends_with(names[0])) << run.out;
        const std::string progressTitle = first.substr(0, first.size() - names[0].size());
        std::vector<std::string> progress, errors;
        for (std::size_t i = head.size(); i < lines.size(); ++i) {
            if (lines[i].starts_with("error: ")) errors.push_back(lines[i]);
            else progress.push_back(lines[i]);
        }
        std::vector<std::string> expectedProgress;
        for (const std::string& n : names) expectedProgress.push_back(progressTitle + n);
        EXPECT_EQ(progress, expectedProgress) << "no line but the program's own\n" << run.out;
        EXPECT_TRUE(Contains(errors, "error: broken.png was not converted")) << run.out;
        EXPECT_EQ(lines.back(), "error: 1 of 4 files not converted") << run.out;
        // Verbose output changes nothing on standard output (but the
        // destination's name).
        std::string same = run.out;
        same.replace(same.find(dest.string()), dest.string().size(), "<destination>");
        if (verbose) EXPECT_EQ(same, quietOut);
        else quietOut = same;

        // Standard error: without verbose output at most the alerts' lines;
        // with it the diagnostic lines of the run.
        const std::vector<std::string> errLines = Lines(run.err);
        if (!verbose) {
            for (const std::string& l : errLines) EXPECT_TRUE(l.starts_with("[PV] Alert")) << l;
        } else {
            for (const char* diagnostic : {"Opened Action: ", "Has Mask", "[PV] Codec: ", "[PV] Quality: ",
                                           "[PV] Creation of file: ", "[PV] GIF Extension found: "})
                EXPECT_TRUE(Contains(errLines, diagnostic)) << diagnostic << "\n" << run.err;
        }

        // The good files were converted, margins and all.
        for (const char* source : {"harbour.png", "alpha.png", "icon.gif"}) {
            SCOPED_TRACE(source);
            const std::string original = Size(sources_ / source);
            int width = 0, height = 0;
            ASSERT_EQ(std::sscanf(original.c_str(), "%d %d", &width, &height), 2) << original;
            EXPECT_EQ(Size(dest / fs::path(source).replace_extension(".jpg")),
                      std::to_string(width + 1 + 3) + " " + std::to_string(height + 2 + 4));
        }
        EXPECT_FALSE(fs::exists(dest / "broken.jpg"));
    }
}

TEST_F(CommandLineEndToEndTest, ExampleActionFilesHoldTheListsTheToolBuilds) {
    for (const pv::examples::ExampleActionFile& f : pv::examples::ExampleActionFiles()) {
        SCOPED_TRACE(f.fileName);
        ASSERT_TRUE(pv::examples::BuildExampleList(f.list));
        std::vector<std::vector<UInt8>> built;
        for (Aktionrec* a = G_anfaktionhdl; a; a = Aktionnaechste(a)) {
            const Aktionbytes bytes = Aktionkodieren(*a);
            built.emplace_back(bytes.begin(), bytes.end());
        }
        FSSpec spec;
        ASSERT_EQ(pv::files::PathToSpec((kExamples / f.fileName).string(), spec), noErr);
        Aktionenload(spec, true);
        std::vector<std::vector<UInt8>> loaded;
        for (Aktionrec* a = G_anfaktionhdl; a; a = Aktionnaechste(a)) {
            const Aktionbytes bytes = Aktionkodieren(*a);
            loaded.emplace_back(bytes.begin(), bytes.end());
        }
        EXPECT_FALSE(built.empty());
        EXPECT_EQ(loaded, built) << "rebuild examples/ with pvmakeexampleactions";
        Aktionenloeschen();
    }
}

// Names of every length Linux allows convert under their own names: sources
// of 254 and 255 bytes (ASCII and multi-byte UTF-8), and targets whose new
// extension would take them past 255 bytes are shortened on a character
// boundary, keeping the extension. Each target is the picture ImageMagick
// reads in the source.
TEST_F(CommandLineEndToEndTest, NamesOfEveryLengthLinuxAllowsConvert) {
    const auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    const std::string e = "\xc3\xa9";             // é, two bytes
    const std::string u = "\xc3\xbc";             // ü, two bytes
    const std::string smile = "\xf0\x9f\x98\x80";  // four bytes
    struct Case {
        std::string source;  // a copy of a sample image
        const char* sample;
        std::string target;
    };
    const std::vector<Case> cases = {
        {repeat("a", 250) + ".jpeg", "photo.jpeg", repeat("a", 250) + ".png"},
        {repeat("b", 249) + ".jpeg", "photo.jpeg", repeat("b", 249) + ".png"},
        {repeat("c", 251) + ".png", "harbour.png", repeat("c", 251) + ".png"},
        {repeat("d", 250) + ".png", "harbour.png", repeat("d", 250) + ".png"},
        {repeat(e, 125) + ".jpeg", "photo.jpeg", repeat(e, 125) + ".png"},
        {repeat(smile, 62) + "xxx.png", "harbour.png", repeat(smile, 62) + "xxx.png"},
        // No extension yet: ".png" is added, and the name gives way to it.
        {repeat("f", 255), "harbour.png", repeat("f", 251) + ".png"},
        {repeat(u, 127) + "g", "harbour.png", repeat(u, 125) + ".png"},
        {repeat(smile, 63) + "h", "harbour.png", repeat(smile, 62) + ".png"},
    };
    std::vector<std::string> sources;
    for (const Case& c : cases) {
        ASSERT_LE(c.source.size(), 255u);
        ASSERT_LE(c.target.size(), 255u);
        fs::copy_file(sources_ / c.sample, sources_ / c.source);
        sources.push_back((sources_ / c.source).string());
    }
    const fs::path dest = NewFolder("out");
    const Run run = Convert(Actions("save-as-png.actions"), sources, dest);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(std::any_of(run.lines.begin(), run.lines.end(),
                             [](const std::string& l) { return l.starts_with("error: "); }))
        << run.out;
    std::vector<std::string> written, expected;
    for (const auto& entry : fs::directory_iterator(dest)) written.push_back(entry.path().filename().string());
    for (const Case& c : cases) expected.push_back(c.target);
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected) << "every target under its own name, no temporary file, no sidecar";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.size());
        Raster ours, reference;
        ASSERT_TRUE(Decode(dest / c.target, {}, ours));
        ASSERT_TRUE(Decode(sources_ / c.sample, {}, reference));
        EXPECT_LE(Compare(ours, reference).max, std::string(c.sample) == "photo.jpeg" ? 3 : 0);
    }
}

// Paths longer than the 1,024 bytes an argument once was cut to are used
// whole; names beginning with "-" are given after "--".
TEST_F(CommandLineEndToEndTest, LongPathsAndDashNamesAreUsedAsGiven) {
    fs::path deep = sources_;
    while (deep.string().size() < 2500) deep /= std::string(200, 'p');
    fs::create_directories(deep);
    fs::copy_file(sources_ / "harbour.png", deep / "deep.png");
    fs::copy_file(sources_ / "icon.gif", sources_ / "-dash.gif");
    const fs::path dest = NewFolder("out");
    const fs::path actions = Actions("save-as-png.actions");
    const fs::path here = fs::current_path();
    fs::current_path(sources_);
    const Run run = Convert("--", {actions.string(), (deep / "deep.png").string(), "-dash.gif"}, dest);
    fs::current_path(here);
    EXPECT_EQ(run.status, 0) << run.out;
    ASSERT_GE(run.lines.size(), 2u) << run.out;
    EXPECT_EQ(run.lines[1], "files to process: 2");
    EXPECT_TRUE(fs::exists(dest / "deep.png"));
    EXPECT_TRUE(fs::exists(dest / "-dash.png"));
}

// A name with a newline, a tab or an escape character converts under its
// real name; on standard output every message stays one line, the
// characters shown as \n, \t and \x1b.
TEST_F(CommandLineEndToEndTest, ControlCharactersInNamesKeepOneLinePerMessage) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"new\nline.png", "new\\nline.png"},
        {"tab\tbed.png", "tab\\tbed.png"},
        {"esc\x1b[31m.png", "esc\\x1b[31m.png"},
    };
    std::vector<std::string> sources;
    for (const auto& n : names) {
        fs::copy_file(sources_ / "harbour.png", sources_ / n.first);
        sources.push_back((sources_ / n.first).string());
    }
    // One that cannot be read, for its "error:" line.
    const std::string broken = "broken\nfile.png";
    pvtool::Schreiben(sources_ / broken, std::vector<UInt8>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 'n', 'o'});
    sources.push_back((sources_ / broken).string());
    const fs::path dest = NewFolder("out\nfolder");
    const fs::path actions = Actions("save-as-png.actions");
    const Run run = Convert(actions, sources, dest);
    EXPECT_EQ(run.status, 1) << run.out;
    ASSERT_GE(run.lines.size(), 4u) << run.out;
    EXPECT_EQ(run.lines[3], "destination folder: " + (fs::path(root_) / "out").string() + "\\nfolder");
    std::vector<std::string> progress;
    for (std::size_t i = 4; i < run.lines.size(); ++i)
        if (!run.lines[i].starts_with("error: ")) progress.push_back(run.lines[i]);
    ASSERT_EQ(progress.size(), names.size() + 1) << run.out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(progress[i].ends_with(" " + names[i].second)) << progress[i];
        EXPECT_TRUE(fs::exists(dest / names[i].first)) << names[i].second;
    }
    EXPECT_TRUE(progress.back().ends_with(" broken\\nfile.png")) << progress.back();
    EXPECT_TRUE(Contains(run.lines, "error: broken\\nfile.png was not converted")) << run.out;
    EXPECT_EQ(run.lines.back(), "error: 1 of 4 files not converted") << run.out;
    for (const std::string& l : run.lines)
        EXPECT_TRUE(std::none_of(l.begin(), l.end(), [](char c) { return UInt8(c) < 0x20; })) << l;
}

// A full disk stops the run at the first file: none of the three was
// written, and the summary counts all three (the two never reached as well).
TEST_F(CommandLineEndToEndTest, ARunStoppedByAFullDiskCountsEveryFileNotConverted) {
    const fs::path dest = NewFolder("out");
    pv::files::InjectWriteFailureAfter(0);
    const Run run = Convert(Actions("save-as-png.actions"),
                            {(sources_ / "harbour.png").string(), (sources_ / "scan.tif").string(),
                             (sources_ / "icon.gif").string()},
                            dest);
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(run.status, 1) << run.out;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dest)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u) << "nothing written, nothing half-written";
    EXPECT_TRUE(Contains(run.lines, "error: 3 of 3 files not converted")) << run.out;
    EXPECT_TRUE(Contains(run.lines, "error: the batch run stopped before the end of the list")) << run.out;
    for (const char* name : {"harbour.png", "scan.tif", "icon.gif"})
        EXPECT_TRUE(Contains(run.lines, std::string("error: ") + name + " was not converted")) << name << "\n"
                                                                                               << run.out;
}

// The address sanitizer reserves terabytes of address space for its shadow
// memory, so no address-space limit can be set, and a 144-megapixel
// conversion under it takes minutes: a suite whose name begins with "Plain"
// is labelled `plain`, and CI runs it in the plain tree.
class PlainCommandLine : public CommandLineEndToEndTest {};

// A 144-megapixel grey PNG converts, pixel for pixel as netpbm reads it.
// Under a limit of the address space too small for it, the image is refused
// before its buffer is made and the message names the limit that was hit.
TEST_F(PlainCommandLine, LargeImagesConvertWithinTheMachinesMemoryAndARefusalNamesTheLimit) {
    if (pvtest::UnderAddressSanitizer()) GTEST_SKIP() << "not under the address sanitizer";
    for (const char* tool : {"/usr/bin/pgmramp", "/usr/bin/pnmtopng", "/usr/bin/pngtopnm", "/usr/bin/prlimit"})
        if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is missing";
    const fs::path big = sources_ / "big.png";
    const fs::path pgm = fs::path(root_) / "big.pgm";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pgmramp", "-lr", "12000", "12000"}, pgm.string()));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pnmtopng", pgm.string()}, big.string()));
    const fs::path actions = Actions("save-as-png.actions");
    const fs::path dest = NewFolder("out");
    const ProcessRun run = RunProgram({"-c", actions.string(), big.string(), dest.string()});
    EXPECT_EQ(run.status, 0) << run.out;
    const fs::path ours = fs::path(root_) / "ours.pgm";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pngtopnm", (dest / "big.png").string()}, ours.string()));
    EXPECT_TRUE(pvtool::Lesen(ours) == pvtool::Lesen(pgm))
        << "the same 12000 x 12000 grey pixels";

    // 120 MB of address space: what the program leaves of it is less than a
    // byte for each pixel (it maps its optional libraries only when used);
    // the message says how much the picture needs and what the limit leaves.
    const fs::path limited = NewFolder("out-limited");
    const ProcessRun refused = RunProgram({"-c", actions.string(), big.string(), limited.string()},
                                          {"/usr/bin/prlimit", "--as=120000000"});
    EXPECT_EQ(refused.status, 1) << refused.out;
    // The reader's message names the file it was reading, and so does the
    // line of the file that was not converted, with the limit.
    // 12000 x 12000 pixels of 4 bytes: 549 MB.
    EXPECT_NE(refused.out.find("error: The error \"There is not enough memory (-108): 549 MB needed; the "
                               "address-space limit (RLIMIT_AS, ulimit -v) leaves "),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("occurred with the file big.png."), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("error: big.png was not converted: it is too large: The error \"There is not enough "
                               "memory (-108): 549 MB needed; the address-space limit (RLIMIT_AS, ulimit -v) leaves "),
              std::string::npos)
        << refused.out;
    EXPECT_TRUE(fs::is_empty(limited));
}

}  // namespace

// Forty sources converted by build/pixvane with one thread and with eight:
// with eight the files go to processes of their own, and the run must write
// the same files, byte for byte, under the same names, and the same lines in
// the same order. Among the sources: two of one stem (the second meets the
// target the first one wrote and is not converted), an unreadable file, a
// cut JPEG, a target that exists already, and a picture large enough for the
// PNG writer's segments.
TEST_F(CommandLineEndToEndTest, FortyFilesConvertAlikeWithOneThreadAndWithEight) {
    std::vector<std::string> sources;
    for (int i = 0; i < 8; ++i)
        for (const Sample& s : kSamples) {
            const fs::path copy = sources_ / ("s" + std::to_string(i) + "-" + s.source);
            fs::copy_file(sources_ / s.source, copy);
            sources.push_back(copy.string());
        }
    const fs::path twin = sources_ / "s3-harbour.jpeg", large = sources_ / "large.jpg";
    const fs::path broken = sources_ / "broken.png", cut = sources_ / "cut.jpeg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, (sources_ / "harbour.png").string(), twin.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "900x700", "plasma:fractal", "-seed", "7",
                                    large.string()}));
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("\x89PNG\r\n\x1a\n this is not a picture", f);
        std::fclose(f);
        const std::vector<UInt8> photo = pvtool::Lesen(sources_ / "photo.jpeg");
        f = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(photo.data(), 1, photo.size() * 2 / 3, f);
        std::fclose(f);
    }
    sources.insert(sources.begin() + 4, twin.string());
    sources.insert(sources.begin() + 9, broken.string());
    sources.insert(sources.begin() + 30, cut.string());
    // Last: its process shares the processors with few others and compresses
    // on several threads.
    sources.resize(39);
    sources.push_back(large.string());
    const fs::path actions = Actions("save-as-png.actions");

    struct Outcome {
        ProcessRun run;
        std::map<std::string, std::vector<UInt8>> files;
    };
    std::vector<Outcome> outcomes;
    for (const char* threads : {"1", "8"}) {
        const fs::path dest = NewFolder(std::string("out-") + threads);
        // A target there already, kept (the settings do not replace).
        fs::copy_file(sources_ / "harbour.png", dest / "s1-harbour.png");
        std::vector<std::string> args{"-c", actions.string()};
        args.insert(args.end(), sources.begin(), sources.end());
        args.push_back(dest.string());
        setenv("PIXVANE_THREADS", threads, 1);
        Outcome o;
        o.run = RunProgram(args);
        unsetenv("PIXVANE_THREADS");
        for (const auto& e : fs::directory_iterator(dest)) o.files[e.path().filename().string()] = pvtool::Lesen(e.path());
        outcomes.push_back(std::move(o));
    }
    const Outcome &one = outcomes[0], &eight = outcomes[1];
    EXPECT_EQ(one.run.status, 1) << one.run.out;
    EXPECT_EQ(eight.run.status, one.run.status);
    std::vector<std::string> a = Lines(one.run.out), b = Lines(eight.run.out);
    for (auto* lines : {&a, &b})
        std::erase_if(*lines, [](const std::string& l) { return l.rfind("destination folder: ", 0) == 0; });
    EXPECT_EQ(b, a) << eight.run.out;
    EXPECT_EQ(eight.run.err, one.run.err);
    EXPECT_TRUE(Contains(a, "error: broken.png was not converted")) << one.run.out;
    EXPECT_TRUE(Contains(a, "error: The target “s3-harbour.png” was written from another source earlier in this run"))
        << one.run.out;
    EXPECT_TRUE(Contains(a, "1 of 40 files skipped")) << one.run.out;
    EXPECT_TRUE(Contains(a, "error: 2 of 40 files not converted")) << one.run.out;
    ASSERT_EQ(eight.files.size(), one.files.size());
    EXPECT_GE(one.files.size(), 36u);
    for (const auto& [name, bytes] : one.files) {
        const auto it = eight.files.find(name);
        ASSERT_NE(it, eight.files.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs";
    }
}

// A process of a parallel run that dies in the middle of a file: that file
// is reported as not converted, its messages so far are passed on, and the
// files after it are converted by the processes left and one started in its
// place. Two work threads: two processes, the first given the large
// picture; the launcher kills the first of them while it converts it.
TEST_F(CommandLineEndToEndTest, AProcessThatDiesCostsOnlyItsOwnFile) {
    const fs::path large = sources_ / "large.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "2500x2500", "xc:gray", "-seed", "5", "+noise",
                                    "Random", large.string()}));
    std::vector<std::string> sources{large.string()};
    for (int i = 0; i < 3; ++i)
        for (const Sample& s : kSamples) {
            const fs::path copy = sources_ / ("c" + std::to_string(i) + "-" + s.source);
            fs::copy_file(sources_ / s.source, copy);
            sources.push_back(copy.string());
        }
    const fs::path dest = NewFolder("out");
    std::vector<std::string> args{"-c", Actions("save-as-png.actions").string()};
    args.insert(args.end(), sources.begin(), sources.end());
    args.push_back(dest.string());
    const char* script =
        "\"$@\" & p=$!; i=0; c=\n"
        "while [ $i -lt 20000 ]; do c=$(cat /proc/$p/task/$p/children 2>/dev/null); [ -n \"$c\" ] && break;"
        " sleep 0.005; i=$((i+1)); done\n"
        "set -- $c; [ -n \"$1\" ] && kill -KILL $1; wait $p\n";
    setenv("PIXVANE_THREADS", "2", 1);
    const ProcessRun run = RunProgram(args, {"/usr/bin/timeout", "120", "/bin/sh", "-c", script, "sh"});
    unsetenv("PIXVANE_THREADS");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_TRUE(Contains(lines, "error: large.png was not converted: its conversion ended unexpectedly")) << run.out;
    EXPECT_TRUE(Contains(lines, "error: 1 of " + std::to_string(sources.size()) + " files not converted")) << run.out;
    EXPECT_FALSE(fs::exists(dest / "large.png"));
    std::size_t converted = 0;
    for (const auto& e : fs::directory_iterator(dest)) converted += e.path().filename() != "large.png" ? 1 : 0;
    EXPECT_EQ(converted, sources.size() - 1) << run.out;
    // The messages of every other file, in the order of the list.
    std::vector<std::string> named;
    for (const std::string& l : lines)
        if (l.rfind("Converting ", 0) == 0) named.push_back(l.substr(11));
    std::vector<std::string> expected;
    for (std::size_t i = 1; i < sources.size(); ++i) expected.push_back(fs::path(sources[i]).filename().string());
    std::erase(named, "large.png");
    EXPECT_EQ(named, expected) << run.out;
}

// Eight copies of one photo saved as LZW TIFFs (whose pieces of a strip are
// encoded apart on several threads, so the bytes follow the threads) by a
// run on eight threads, one process a file: every process gets the same
// part of the threads, so every copy is the file of a run on one thread,
// wherever it stands in the list.
TEST_F(CommandLineEndToEndTest, CopiesOfOneSourceGetOneFileWhereverTheyStand) {
    const fs::path photo = sources_ / "p0.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "1000x800", "plasma:fractal", "-seed", "11",
                                    "-quality", "90", photo.string()}));
    std::vector<std::string> sources{photo.string()};
    for (int i = 1; i < 8; ++i) {
        const fs::path copy = sources_ / ("p" + std::to_string(i) + ".jpg");
        fs::copy_file(photo, copy);
        sources.push_back(copy.string());
    }
    StoreSetting(+[](Parameterrec& p) { p.Savetiffmethod = 4; });
    std::map<std::string, std::vector<std::vector<UInt8>>> files;
    for (const char* threads : {"1", "8"}) {
        const fs::path dest = NewFolder(std::string("tiff-") + threads);
        std::vector<std::string> args{"-c", Actions("rotate-90-save-as-tiff.actions").string()};
        args.insert(args.end(), sources.begin(), sources.end());
        args.push_back(dest.string());
        setenv("PIXVANE_THREADS", threads, 1);
        const ProcessRun run = RunProgram(args);
        unsetenv("PIXVANE_THREADS");
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        for (int i = 0; i < 8; ++i)
            files[threads].push_back(pvtool::Lesen(dest / ("p" + std::to_string(i) + ".tif")));
    }
    const std::vector<UInt8>& first = files["1"][0];
    ASSERT_FALSE(first.empty());  // 800 x 1000 x 3 bytes: three pieces of the strip
    for (const char* threads : {"1", "8"})
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(files[threads][std::size_t(i)] == first) << threads << " p" << i;
}

// Names of every kind Linux allows, converted by build/pixvane with one
// thread and with four (then the files go to processes of their own):
// multi-byte UTF-8, 255 bytes whose new extension would pass the limit (the
// stem gives way on a character boundary), a newline, a leading dash, bytes
// that are no UTF-8, spaces and quotes. Each source is a picture of its own,
// so a target made from another source shows; each target is the picture
// ImageMagick reads in its source, and every source is left as it was.
TEST_F(CommandLineEndToEndTest, NamesOfEveryKindConvertWithOneThreadAndWithFour) {
    const auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    const std::string smile = "\xf0\x9f\x98\x80";
    struct Case {
        std::string source;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"Fotos \xc3\xbc" "ber \xc3\x84pfel \xe6\x97\xa5\xe6\x9c\xac " + smile + ".jpg",
         "Fotos \xc3\xbc" "ber \xc3\x84pfel \xe6\x97\xa5\xe6\x9c\xac " + smile + ".png"},
        {repeat("n", 255), repeat("n", 251) + ".png"},
        {repeat(smile, 63) + "abc", repeat(smile, 62) + ".png"},
        {repeat("\xc3\xa4", 125) + ".jpeg", repeat("\xc3\xa4", 125) + ".png"},
        {"new\nline.jpg", "new\nline.png"},
        {"-dash.jpg", "-dash.png"},
        {"bad\xff\xfe.jpg", "bad\xff\xfe.png"},
        {"\xe9t\xe9 latin-1.jpg", "\xe9t\xe9 latin-1.png"},
        {"sp ace \"double\" 'single'.jpg", "sp ace \"double\" 'single'.png"},
    };
    std::vector<std::string> sources;
    std::map<std::string, std::vector<UInt8>> before;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_LE(cases[i].source.size(), 255u);
        const fs::path source = sources_ / cases[i].source;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", std::to_string(40 + i) + "x30", "plasma:fractal",
                                        "-seed", std::to_string(11 + i), "jpeg:" + source.string()}));
        sources.push_back(source.string());
        before[cases[i].source] = pvtool::Lesen(source);
    }
    const fs::path actions = Actions("save-as-png.actions");
    std::map<std::string, std::vector<UInt8>> first;
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        const fs::path dest = NewFolder(std::string("out-") + threads);
        std::vector<std::string> args{"-c", "--", actions.string()};
        args.insert(args.end(), sources.begin(), sources.end());
        args.push_back(dest.string());
        setenv("PIXVANE_THREADS", threads, 1);
        const ProcessRun run = RunProgram(args);
        unsetenv("PIXVANE_THREADS");
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out.find("error: "), std::string::npos) << run.out;
        // One progress line a source, each with the name shown (bytes that
        // are no UTF-8 as replacement characters).
        const std::vector<std::string> lines = Lines(run.out);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.starts_with("Converting ") && l.size() > 15; }),
                  std::ptrdiff_t(cases.size()))
            << run.out;
        EXPECT_TRUE(Contains(lines, "Converting bad\xef\xbf\xbd\xef\xbf\xbd.jpg")) << run.out;
        std::vector<std::string> written, expected;
        std::map<std::string, std::vector<UInt8>> files;
        for (const auto& e : fs::directory_iterator(dest)) {
            written.push_back(e.path().filename().string());
            files[written.back()] = pvtool::Lesen(e.path());
        }
        for (const Case& c : cases) expected.push_back(c.target);
        std::sort(written.begin(), written.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected) << "every target under its own name, nothing else";
        for (const Case& c : cases) {
            SCOPED_TRACE(pv::batch::ShownText(c.target));
            if (!fs::exists(dest / c.target)) continue;
            Raster ours, reference;
            ASSERT_TRUE(Decode(dest / c.target, {}, ours));
            ASSERT_TRUE(Decode(sources_ / c.source, {}, reference));
            EXPECT_LE(Compare(ours, reference).max, 3);
            EXPECT_TRUE(pvtool::Lesen(sources_ / c.source) == before[c.source]) << "the source changed";
        }
        if (first.empty()) first = files;
        else EXPECT_TRUE(files == first) << "four threads wrote other files than one";
    }
}

// "save movie kind" 1 with an action list whose target format is the movie:
// the run's files become the frames of one movie in the destination folder,
// and the temporary frame pictures are gone afterwards, also when the movie
// is not written (a movie of that name there already, not to be replaced).
// ffprobe judges the movie.
TEST_F(CommandLineEndToEndTest, MovieTargetMakesOneMovieOfAllFilesAndLeavesNoFramePictures) {
    if (!pvtool::Vorhanden("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    StoreSetting(+[](Parameterrec& p) {
        p.Savemoviekind = 1;
        p.Savemoviesize = 0;
        p.Savemoviesize2 = 0;
        p.Savemoviewidth = 160;
        p.Savemovieheight = 120;
        p.Batchoverwrite = 0;
    });
    const fs::path actions = fs::path(root_) / "to-movie.actions";
    {
        Aktionenloeschen();
        ASSERT_TRUE(pv::examples::AppendTargetFormat(kFilmcode));
        FSSpec spec;
        const OSErr made = pv::files::PathToSpec(actions.string(), spec);
        ASSERT_TRUE(made == noErr || made == fnfErr);
        Aktionensave(spec);
        Aktionenloeschen();
        ASSERT_TRUE(fs::exists(actions));
    }
    // 19 JPEGs of 4:3 and other proportions (fitted into the frame).
    std::vector<std::string> sources;
    for (int i = 0; i < 19; ++i) {
        const fs::path jpeg = sources_ / ("frame-" + std::to_string(100 + i) + ".jpg");
        const std::string size = i % 3 == 0 ? "200x100" : "320x240";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", size, "xc:rgb(" + std::to_string(i * 13) + ",90,40)",
                                        jpeg.string()}));
        sources.push_back(jpeg.string());
    }
    // The temporary folder of the runs: a private runtime folder.
    pv::prefs::testing::SavedEnv runtimeBefore("XDG_RUNTIME_DIR");
    const fs::path runtime = NewFolder("runtime");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const auto framePictures = [&] {
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(runtime))
            if (e.path().extension() == ".pic") left.push_back(e.path().filename().string());
        return left;
    };
    const auto convert = [&](const fs::path& dest) {
        std::vector<std::string> args{"-c", actions.string()};
        args.insert(args.end(), sources.begin(), sources.end());
        args.push_back(dest.string());
        return RunProgram(args);
    };

    {
        SCOPED_TRACE("a new movie");
        const fs::path dest = NewFolder("movie-out");
        const ProcessRun run = convert(dest);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        std::vector<std::string> written;
        for (const auto& e : fs::directory_iterator(dest)) written.push_back(e.path().filename().string());
        EXPECT_EQ(written, std::vector<std::string>{"Movie.mov"}) << run.out;
        std::string probe;
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                        "-show_entries", "stream=codec_name,width,height,nb_read_frames", "-of",
                                        "csv=p=0", (dest / "Movie.mov").string()},
                                       &probe));
        EXPECT_EQ(probe, "mjpeg,160,120,19\n");
        EXPECT_EQ(framePictures(), std::vector<std::string>{});
        // Frame 0 (200 x 100) lies between black bars; frame 1 (320 x 240)
        // fills its frame, its top row in its own colour.
        const fs::path raw = fs::path(root_) / "frames.rgb";
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i",
                                        (dest / "Movie.mov").string(), "-frames:v", "2", "-f", "rawvideo", "-pix_fmt",
                                        "rgb24", raw.string()}));
        const std::vector<UInt8> px = pvtool::Lesen(raw);
        ASSERT_EQ(px.size(), std::size_t(2 * 160 * 120 * 3));
        const auto at = [&](int frame, int x, int y) { return px.data() + ((frame * 120 + y) * 160 + x) * 3; };
        EXPECT_LE(std::max({at(0, 80, 2)[0], at(0, 80, 2)[1], at(0, 80, 2)[2]}), 12);
        EXPECT_NEAR(at(0, 80, 60)[1], 90, 12);
        EXPECT_NEAR(at(1, 80, 2)[0], 13, 12);
        EXPECT_NEAR(at(1, 80, 2)[1], 90, 12);
        EXPECT_NEAR(at(1, 80, 2)[2], 40, 12);
    }
    {
        SCOPED_TRACE("a movie of that name there already, not replaced");
        const fs::path dest = NewFolder("movie-kept");
        const std::vector<UInt8> old = pvtool::Lesen(kExamples / "images" / "icon.gif");
        pvtool::Schreiben(dest / "Movie.mov", old);
        const ProcessRun run = convert(dest);
        EXPECT_EQ(pvtool::Lesen(dest / "Movie.mov"), old);
        EXPECT_EQ(framePictures(), std::vector<std::string>{}) << run.out << run.err;
    }
}
