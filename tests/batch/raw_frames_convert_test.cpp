// Raw frames and readers with questions in the command-line converter,
// with the program's default settings: every YUV frame size the reader knows
// by its length converts without a question (the frame ffmpeg wrote comes
// out as ffmpeg sees it), and an unknown size is refused with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "prefs/prefs_test_support.h"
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
    EXPECT_EQ(run.err.find("[PV] Dialog"), std::string::npos) << run.err;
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
    EXPECT_EQ(run.err.find("[PV] Dialog"), std::string::npos) << run.err;
}

}  // namespace
