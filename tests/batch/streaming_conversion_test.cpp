// Large JPEG pictures converted to PNG by `pixvane -c` take their rows from
// the decoder as the PNG writer takes them (formats/tiffjpeg/JpegRowStream.h):
// the run must write what the whole-picture path writes, byte for byte, with
// the same lines and exit status. build/pixvane runs as its own process, once
// as it comes (the pictures of these tests are far below the size from which
// on rows are streamed) and once with that size lowered to one byte; verbose
// output on, so that standard error tells which files streamed.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/make-example-actions/ExampleActions.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/prefs_test_support.h"
#include "support/external_tools.h"
#include "support/process.h"
#include "support/test_paths.h"


namespace {

namespace fs = std::filesystem;

const fs::path kActions = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";
constexpr char kStreamed[] = "[PV] Rows of ";

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
    std::map<std::string, std::vector<UInt8>> files;  // what the destination holds afterwards
};

class StreamingConversionTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/exiftool", "/usr/bin/identify"}))
            GTEST_SKIP() << "ImageMagick or exiftool is missing";
        PrefsStoreTest::SetUp();
        // Verbose: the reader says on standard error which files streamed.
        // The EXIF orientation turns the picture upright.
        Start();
        G_origingParameterPtr->Miscverboseconsole = 1;
        G_origingParameterPtr->Openrotateuponexif = 1;
        G_origingParameterPtr->Savetiffmethod = 4;  // LZW with the horizontal predictor
        G_origingParameterPtr->Savepngfilter = 5;   // adaptive row filters: each row depends on the one before
        G_origingParameterPtr->Batchoverwrite = 1;  // an existing target is replaced
        ASSERT_TRUE(Prefssichern());
        pv::prefs::ReleaseSettings();
        sources_ = fs::path(root_) / "sources";
        fs::create_directories(sources_);
        // An action list that saves as TIFF.
        tiffActions_ = fs::path(root_) / "save-as-tiff.actions";
        Aktionenloeschen();
        ASSERT_TRUE(pv::examples::AppendTargetFormat(pv::examples::kSaveCodeTiff));
        FSSpec spec;
        const OSErr made = pv::files::PathToSpec(tiffActions_.string(), spec);
        ASSERT_TRUE(made == noErr || made == fnfErr);
        Aktionensave(spec);
        Aktionenloeschen();
        ASSERT_TRUE(fs::exists(tiffActions_));
        // Action lists that scale to half (Lanczos 3, and 1/100: too small
        // for the filter) and save as JPEG.
        for (auto [file, factor] : {std::pair{&halfActions_, 0.5}, std::pair{&tinyActions_, 0.01}}) {
            *file = fs::path(root_) / (factor == 0.5 ? "half.actions" : "tiny.actions");
            ASSERT_TRUE(pv::examples::BuildExampleList(pv::examples::ExampleActionFile::List::scaleHalfJpeg));
            G_anfaktionhdl->Ganz[40] = 10;
            G_anfaktionhdl->Reell[0] = G_anfaktionhdl->Reell[1] = Realalsfix(factor);
            const OSErr named = pv::files::PathToSpec(file->string(), spec);
            ASSERT_TRUE(named == noErr || named == fnfErr);
            Aktionensave(spec);
            Aktionenloeschen();
            ASSERT_TRUE(fs::exists(*file));
        }
    }
    void TearDown() override {
        Aktionenloeschen();
        PrefsStoreTest::TearDown();
    }

    // A photo-like JPEG (300 x 200 unless said) made by ImageMagick with
    // these options.
    fs::path MakeJpeg(const std::string& name, const std::vector<std::string>& options,
                      const std::string& size = "300x200") {
        const fs::path file = sources_ / name;
        std::vector<std::string> args{pvtool::kConvert, "-size", size, "-seed", "11", "plasma:fractal"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("jpg:" + file.string());
        EXPECT_TRUE(pvtool::Ausfuehren(args)) << name;
        return file;
    }

    // build/pixvane -c <actions> <sources> <destination>, the destination
    // made afresh with the files given (an older target); `extra`: further
    // variables of the environment.
    ProgramRun Run(const std::vector<fs::path>& sources, bool streaming,
                   const std::map<std::string, std::vector<UInt8>>& before, const fs::path& actions = kActions,
                   const std::vector<std::string>& extra = {}) {
        const fs::path dest = fs::path(root_) / "out";
        fs::remove_all(dest);
        fs::create_directories(dest);
        for (const auto& [name, bytes] : before) pvtool::Schreiben(dest / name, bytes);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("PIXVANE_STREAMING_MIN_BYTES=", 0) != 0) env.push_back(*e);
        if (streaming) env.push_back("PIXVANE_STREAMING_MIN_BYTES=1");
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<std::string> args{std::string(PV_BINARY_DIR) + "/pixvane", "-c", actions.string()};
        for (const fs::path& s : sources) args.push_back(s.string());
        args.push_back(dest.string());
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::File(root_ + "/stdout.txt");
        options.err = pvtest::Stream::File(root_ + "/stderr.txt");
        options.environment = &env;
        const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
        ProgramRun run;
        EXPECT_TRUE(result.started);
        if (!result.started) return run;
        run.status = result.Exited() ? result.ExitCode() : 128 + WTERMSIG(result.status);
        const std::vector<UInt8> out = pvtool::Lesen(root_ + "/stdout.txt"), err = pvtool::Lesen(root_ + "/stderr.txt");
        run.out.assign(out.begin(), out.end());
        run.err.assign(err.begin(), err.end());
        for (const auto& e : fs::directory_iterator(dest))
            if (e.is_regular_file()) run.files[e.path().filename().string()] = pvtool::Lesen(e.path());
        return run;
    }

    fs::path sources_;
    fs::path tiffActions_;
    fs::path halfActions_, tinyActions_;
};

// Standard error without the lines that say a file streamed, and how many
// of them there were; the hidden names a save writes under (the process's
// number and a random part) are shown as ".pv-save-*".
std::string WithoutStreamLines(const std::string& err, int& streamed) {
    std::istringstream in(err);
    std::string kept;
    streamed = 0;
    static const std::regex hidden("\\.pv-save-[0-9a-f-]+");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kStreamed, 0) == 0) ++streamed;
        else kept += std::regex_replace(line, hidden, ".pv-save-*") + "\n";
    }
    return kept;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The main files of a destination (sidecars carry the run's dates).
std::map<std::string, std::vector<UInt8>> MainFiles(const std::map<std::string, std::vector<UInt8>>& files) {
    std::map<std::string, std::vector<UInt8>> main;
    for (const auto& [name, bytes] : files)
        if (name.rfind("._", 0) != 0) main[name] = bytes;
    return main;
}

TEST_F(StreamingConversionTest, StreamedRowsWriteTheFilesLinesAndStatusOfTheWholePicture) {
    const fs::path p420 = MakeJpeg("sub420.jpg", {"-sampling-factor", "2x2", "-quality", "90"});
    const fs::path p422 = MakeJpeg("sub422.jpg", {"-sampling-factor", "2x1", "-quality", "85"});
    const fs::path p444 = MakeJpeg("sub444.jpg", {"-sampling-factor", "1x1", "-quality", "92"});
    const fs::path grey = MakeJpeg("grey.jpg", {"-colorspace", "Gray", "-type", "Grayscale"});
    const fs::path progressive = MakeJpeg("progressive.jpg", {"-interlace", "JPEG"});
    const fs::path meta = MakeJpeg("meta.jpg", {"-density", "300", "-units", "PixelsPerInch"});
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Artist=Streaming Test",
                                    "-ImageDescription=rows as they come", "-XMP-dc:Title=Harbour at dusk",
                                    "-Comment=a JPEG comment", meta.string()}));
    // An embedded colour profile: written into the PNG and the TIFF as it
    // came, the rows as decoded.
    const fs::path profiled = MakeJpeg("profiled.jpg", {"-profile", "/usr/share/color/icc/ghostscript/srgb.icc"});
    const fs::path turned = MakeJpeg("turned.jpg", {"-quality", "90"});
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6",
                                    turned.string()}));
    // Cut after 60 % of its bytes: the rows the data has, then grey. The
    // open says so before anything is written: the whole picture is read.
    const fs::path cut = sources_ / "cut.jpg";
    {
        std::vector<UInt8> bytes = pvtool::Lesen(p420);
        bytes.resize(bytes.size() * 6 / 10);
        pvtool::Schreiben(cut, bytes);
    }
    // Damaged inside, its end marker in place: the decode finds it out as
    // the rows come, the open's message on it comes with the last row
    // (after the line of the file's creation, its only change).
    const fs::path corrupt = sources_ / "corrupt.jpg";
    {
        std::vector<UInt8> bytes = pvtool::Lesen(p444);
        for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; i += 2) {
            bytes[i] = 0xFF;
            bytes[i + 1] = 0x55;
        }
        pvtool::Schreiben(corrupt, bytes);
    }
    std::string longName;
    while (longName.size() < 230) longName += "Grüße aus Köln — ";
    const fs::path utf8 = sources_ / (longName + ".jpg");
    fs::copy_file(p422, utf8);
    const std::vector<UInt8> older = pvtool::Lesen(grey);
    // Large enough for the writers' work on several threads (PNG segments,
    // TIFF pieces), and for several waves of it on one thread.
    const fs::path large = MakeJpeg("large.jpg", {"-quality", "88"}, "1200x900");
    const fs::path largeGrey = MakeJpeg("large-grey.jpg", {"-colorspace", "Gray", "-type", "Grayscale"}, "1300x1000");
    const std::vector<std::string> oneThread = {"PIXVANE_THREADS=1"};
    // Several threads for each of two files whatever the machine has (on two
    // processors each file of two would get one).
    const std::vector<std::string> eightThreads = {"PIXVANE_THREADS=8"};

    struct Case {
        const char* name;
        std::vector<fs::path> sources;
        int streamed;                                       // files whose rows streamed
        std::map<std::string, std::vector<UInt8>> before;   // in the destination before the run
        fs::path actions = kActions;
        std::vector<std::string> extra = {};
        bool errInOrder = true;  // standard error's lines in the same order (else the same lines)
    };
    const std::vector<Case> cases = {
        {"baseline 4:2:0", {p420}, 1, {}},
        {"baseline 4:2:2", {p422}, 1, {}},
        {"baseline 4:4:4", {p444}, 1, {}},
        {"grey", {grey}, 1, {}},
        {"EXIF, XMP, a comment and a resolution", {meta}, 1, {}},
        {"EXIF orientation 6: turned on the whole picture", {turned}, 0, {}},
        {"progressive: the library holds the whole picture anyway", {progressive}, 0, {}},
        {"cut short", {cut}, 0, {}},
        {"damaged inside", {corrupt}, 1, {}, kActions, {}, false},
        {"an existing target, replaced", {p444}, 1, {{"sub444.png", older}}},
        {"a long UTF-8 name", {utf8}, 1, {}},
        {"two sources converted side by side", {p420, grey}, 2, {}},
        {"large: PNG segments on several threads", {large}, 1, {}},
        {"large: PNG segments in waves on one thread", {large, largeGrey}, 2, {}, kActions, oneThread},
        {"TIFF LZW with predictor", {p420, grey}, 2, {}, tiffActions_},
        {"TIFF cut short", {cut}, 0, {}, tiffActions_},
        {"TIFF with EXIF, XMP, a comment and a resolution", {meta}, 1, {}, tiffActions_},
        {"an embedded colour profile", {profiled}, 1, {}},
        {"TIFF with an embedded colour profile", {profiled}, 1, {}, tiffActions_},
        {"large TIFF: LZW pieces on several threads", {large, largeGrey}, 2, {}, tiffActions_},
        {"large TIFF on one thread", {large}, 1, {}, tiffActions_, oneThread},
        // The resampler takes the rows as its bands reach them on one
        // thread, all of them first on several; the scaled picture is whole.
        {"scaled to half by Lanczos 3 on one thread", {large, p420, meta}, 3, {}, halfActions_, oneThread},
        {"scaled to half by Lanczos 3 on several threads", {large, p422}, 0, {}, halfActions_, eightThreads},
        {"scaled, damaged inside", {corrupt}, 1, {}, halfActions_, oneThread, false},
        // Copies that read the whole picture (grey; a size too small for the
        // filter) have it decoded first.
        {"grey, scaled", {largeGrey, grey}, 0, {}, halfActions_, oneThread},
        {"scaled below the filter's least size", {large}, 0, {}, tinyActions_, oneThread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun whole = Run(c.sources, false, c.before, c.actions, c.extra);
        const ProgramRun rows = Run(c.sources, true, c.before, c.actions, c.extra);
        int streamedWhole = 0, streamedRows = 0;
        const std::string errWhole = WithoutStreamLines(whole.err, streamedWhole);
        const std::string errRows = WithoutStreamLines(rows.err, streamedRows);
        EXPECT_EQ(streamedWhole, 0) << whole.err;
        EXPECT_EQ(streamedRows, c.streamed) << rows.err;
        EXPECT_EQ(rows.status, whole.status);
        EXPECT_EQ(rows.out, whole.out);
        if (!c.errInOrder) EXPECT_NE(whole.err.find("damaged"), std::string::npos) << whole.err;
        if (c.errInOrder) {
            EXPECT_EQ(errRows, errWhole);
        } else {
            std::vector<std::string> a = Lines(errRows), b = Lines(errWhole);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << errRows;
        }
        const auto filesWhole = MainFiles(whole.files), filesRows = MainFiles(rows.files);
        ASSERT_EQ(filesRows.size(), filesWhole.size()) << rows.out;
        for (const auto& [name, bytes] : filesWhole) {
            ASSERT_TRUE(filesRows.count(name)) << name;
            EXPECT_TRUE(filesRows.at(name) == bytes) << name << " differs";
        }
        // No temporary file, nothing beside the targets and their sidecars.
        EXPECT_EQ(rows.files.size(), whole.files.size());
        EXPECT_FALSE(filesRows.empty()) << rows.out;
    }
}

// What the streamed rows make of a 4:4:4 JPEG is its picture as ImageMagick
// decodes it, within the differences of two JPEG decoders; the cut file
// keeps its size.
TEST_F(StreamingConversionTest, StreamedPngHoldsThePictureImageMagickDecodes) {
    const fs::path p444 = MakeJpeg("judge.jpg", {"-sampling-factor", "1x1", "-quality", "95"});
    const ProgramRun rows = Run({p444}, true, {});
    int streamed = 0;
    WithoutStreamLines(rows.err, streamed);
    ASSERT_EQ(streamed, 1) << rows.err;
    ASSERT_EQ(rows.status, 0) << rows.out;
    ASSERT_TRUE(rows.files.count("judge.png")) << rows.out;
    const fs::path png = fs::path(root_) / "judge.png";
    pvtool::Schreiben(png, rows.files.at("judge.png"));
    EXPECT_EQ(pvtool::Zeilen({"/usr/bin/identify", "-format", "%w %h %[channels]", png.string()}), "300 200 srgb");
    std::string ours, theirs;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, png.string(), "-depth", "8", "rgb:-"}, &ours));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, p444.string(), "-depth", "8", "rgb:-"}, &theirs));
    ASSERT_EQ(ours.size(), std::size_t(300 * 200 * 3));
    ASSERT_EQ(theirs.size(), ours.size());
    int most = 0;
    double sum = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const int d = std::abs(int(UInt8(ours[i])) - int(UInt8(theirs[i])));
        most = std::max(most, d);
        sum += d;
    }
    EXPECT_LE(most, 6);
    EXPECT_LT(sum / double(ours.size()), 0.5);
}

}  // namespace
