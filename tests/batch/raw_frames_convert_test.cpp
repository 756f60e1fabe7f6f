// Readers that may ask, in the command-line converter with the program's
// default settings, where nobody can answer: every YUV frame size the reader
// knows by its length converts without a question (the frame ffmpeg wrote
// comes out as ffmpeg sees it) and an unknown size is refused with its
// reason; FITS and Photo CD files convert without opening their dialogs, to
// the picture ImageMagick sees; a DjVu file without its decoder names the
// missing program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "metadata/OutsideTools.h"
#include "prefs/prefs_test_support.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const fs::path kPngActions = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";
const char* const kFfmpeg = "/usr/bin/ffmpeg";

class RawFramesConvert : public pv::prefs::testing::PrefsStoreTest {
protected:
    // Every dialog or alert that answered without anyone (its resource
    // number where it has one).
    void SetUp() override {
        PrefsStoreTest::SetUp();
        pv::ui::driver::SetHeadlessAnswerObserver([this](DialogRef d) { dialogs_.push_back(d ? GetDialogID(d) : 0); });
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        PrefsStoreTest::TearDown();
    }
    std::vector<SInt16> dialogs_;
    fs::path Folder(const char* name) {
        const fs::path p = fs::path(root_) / name;
        fs::create_directories(p);
        return p;
    }
};

// The size table: each length as a file of every kind its extension names.
TEST_F(RawFramesConvert, EveryYuvSizeOfTheTableConverts) {
    if (!pvtool::AlleVorhanden({kFfmpeg, pvtool::kConvert})) GTEST_SKIP() << "ffmpeg or ImageMagick is missing";
    const fs::path sources = Folder("sources"), out = Folder("out");
    const struct {
        const char* name;
        SInt32 length, width, height;
    } cases[] = {
        {"vga.2vuy", 614400, 640, 480},   {"ntsc.yuvs", 699840, 720, 486},    {"svga.yuv", 753664, 800, 600},
        {"pal.2vuy", 829440, 720, 576},   {"pal-shifted.yuv", 829442, 720, 576},
        {"ntsc10.yuvs", 874800, 720, 486}, {"pal10.yuv", 1036800, 720, 576},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) {
        Bytes b(std::size_t(c.length));
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = UInt8(64 + (i * 7 / 13) % 128);
        pvtool::Schreiben(sources / c.name, b);
        names.push_back((sources / c.name).string());
    }
    // A 720 x 576 UYVY frame from ffmpeg, judged by ffmpeg's RGB of it.
    const fs::path picture = sources / "picture.ppm", judge = sources / "judge.rgb";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "720x576", "gradient:#3060a0-#c0a040", picture.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kFfmpeg, "-y", "-loglevel", "error", "-i", picture.string(), "-pix_fmt", "uyvy422",
                                    "-f", "rawvideo", (sources / "ffmpeg.2vuy").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kFfmpeg, "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "uyvy422", "-s",
                                    "720x576", "-i", (sources / "ffmpeg.2vuy").string(), "-sws_flags",
                                    "accurate_rnd+full_chroma_int", "-pix_fmt", "rgb24", "-f", "rawvideo",
                                    judge.string()}));
    names.push_back((sources / "ffmpeg.2vuy").string());

    const pvtest::ConverterRun run = pvtest::RunConverter(kPngActions, names, out);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
    EXPECT_TRUE(dialogs_.empty()) << dialogs_.front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path png = out / (fs::path(c.name).stem().string() + ".png");
        ASSERT_TRUE(fs::exists(png));
        EXPECT_EQ(pvtool::Zeilen({"/usr/bin/identify", "-format", "%wx%h", png.string()}),
                  std::to_string(c.width) + "x" + std::to_string(c.height));
    }
    const fs::path png = out / "ffmpeg.png", rgb = out / "ffmpeg.rgb";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, png.string(), "-depth", "8", ("rgb:" + rgb.string())}));
    const Bytes ours = pvtool::Lesen(rgb), theirs = pvtool::Lesen(judge);
    ASSERT_EQ(ours.size(), theirs.size());
    int largest = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) largest = std::max(largest, std::abs(int(ours[i]) - int(theirs[i])));
    EXPECT_LE(largest, 2);
}

// A length of no known frame size: nobody can give the width here, so the
// file is refused with the reason, and no dialog is opened.
TEST_F(RawFramesConvert, UnknownYuvSizeIsRefusedWithItsReason) {
    const fs::path sources = Folder("sources"), out = Folder("out");
    pvtool::Schreiben(sources / "odd.2vuy", Bytes(123456, 128));
    const pvtest::ConverterRun run = pvtest::RunConverter(kPngActions, {(sources / "odd.2vuy").string()}, out);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("its length (123456 bytes) is that of no known frame size"), std::string::npos) << run.out;
    EXPECT_EQ(std::count(dialogs_.begin(), dialogs_.end(), SInt16(4036)), 0);  // the frame dialog
}

// The scale dialog of FITS and the resolution dialog of Photo CD are not
// opened: the picture is the one they would have shown first.
TEST_F(RawFramesConvert, FitsAndPhotoCdConvertWithoutTheirDialogs) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    const fs::path sources = Folder("sources"), out = Folder("out");
    ASSERT_TRUE(pvtool::Ausfuehren(
        {pvtool::kConvert, "-size", "40x20", "gradient:white-black", "-depth", "16", (sources / "stars.fits").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {pvtool::kConvert, "-size", "96x64", "gradient:red-blue", (sources / "holiday.pcd").string()}));
    for (const char* name : {"stars", "holiday"}) {
        SCOPED_TRACE(name);
        // One file a run: a run of several converts them in processes of
        // their own, whose dialogs this one would not see.
        dialogs_.clear();
        const std::string file = std::string(name) + (name[0] == 's' ? ".fits" : ".pcd");
        const pvtest::ConverterRun run = pvtest::RunConverter(kPngActions, {(sources / file).string()}, out);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(dialogs_.empty()) << dialogs_.front();
        const fs::path png = out / (std::string(name) + ".png");
        ASSERT_TRUE(fs::exists(png));
        const std::string source = (sources / (std::string(name) + (name[0] == 's' ? ".fits" : ".pcd"))).string();
        const std::string size = pvtool::Zeilen({"/usr/bin/identify", "-format", "%wx%h", png.string()});
        EXPECT_EQ(size, pvtool::Zeilen({"/usr/bin/identify", "-format", "%wx%h", source}));
        // Within a few levels of ImageMagick's decoding (its Photo CD colour
        // table rounds otherwise).
        std::string difference;
        pvtool::Programm({"/usr/bin/compare", "-metric", "PAE", png.string(), source, "null:"}, difference);
        EXPECT_LE(std::atof(difference.c_str()), 2 * 257.0) << difference;
    }
}

// Without ddjvu a DjVu file is refused with the program's name.
TEST_F(RawFramesConvert, DjvuWithoutItsDecoderNamesIt) {
    const fs::path sources = Folder("sources"), out = Folder("out");
    const std::string form = "AT&TFORM", kind = "DJVUINFO";
    Bytes page(form.begin(), form.end());
    page.insert(page.end(), {0, 0, 0, 16});
    page.insert(page.end(), kind.begin(), kind.end());
    pvtool::Schreiben(sources / "scan.djvu", page);
    // A decoder that was there when its place was set, and is gone.
    const fs::path gone = fs::path(root_) / "ddjvu";
    const std::string script = "#!/bin/sh\nexit 1\n";
    pvtool::Schreiben(gone, Bytes(script.begin(), script.end()));
    fs::permissions(gone, fs::perms::owner_all);
    SetDdjvuPath(gone.string());
    fs::remove(gone);
    const pvtest::ConverterRun run = pvtest::RunConverter(kPngActions, {(sources / "scan.djvu").string()}, out);
    SetDdjvuPath("");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("ddjvu is not installed"), std::string::npos) << run.out;
}

}  // namespace
