// CMYK files without a profile of their own through the command-line batch:
// a CMYK and a YCCK JPEG and a CMYK TIFF made at test time, converted to PNG
// and re-saved as half-size JPEG (kept CMYK, the image's colour mode) with
// the example action files. Their colours come through the system's generic
// CMYK profile: Little CMS (through ImageMagick's profile conversion with the
// same profile) judges them closely, ImageMagick's plain "-colorspace sRGB"
// (which knows no profile) within the stated tolerance. No alert is shown.

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "records/Aktionen.h"
#include "bridges/PrvIccConversions.h"
#include "platform/files/Files.h"
#include "prefs/prefs_test_support.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples";
const char* const kSrgb = "/usr/share/color/icc/ghostscript/srgb.icc";

struct Raster {
    int width = 0, height = 0;
    std::vector<UInt8> rgb;
};

bool Decode(const std::vector<std::string>& args0, Raster& out) {
    std::vector<std::string> args = args0;
    for (const char* a : {"-alpha", "off", "-depth", "8", "ppm:-"}) args.push_back(a);
    std::string ppm;
    if (!pvtool::Ausfuehren(args, &ppm)) return false;
    std::istringstream in(ppm);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    in.get();
    const std::size_t size = std::size_t(out.width) * std::size_t(out.height) * 3;
    const std::size_t offset = std::size_t(in.tellg());
    if (magic != "P6" || maxval != 255 || ppm.size() < offset + size) return false;
    out.rgb.assign(ppm.begin() + std::ptrdiff_t(offset), ppm.begin() + std::ptrdiff_t(offset + size));
    return true;
}

struct Difference {
    int max = 255;
    double mean = 255;
};

Difference Compare(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return {};
    Difference d{0, 0};
    long sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const int diff = std::abs(int(a.rgb[i]) - int(b.rgb[i]));
        d.max = std::max(d.max, diff);
        sum += diff;
    }
    d.mean = double(sum) / double(a.rgb.size());
    return d;
}

// A YCCK JPEG (with the Adobe marker, whose convention stores ink inverted)
// of the CMYK samples.
std::vector<UInt8> YcckJpeg(const std::vector<UInt8>& cmyk, int width, int height) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&c, &out, &length);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, JCS_YCCK);
    jpeg_set_quality(&c, 95, TRUE);
    c.write_Adobe_marker = TRUE;
    jpeg_start_compress(&c, TRUE);
    std::vector<UInt8> row(std::size_t(width) * 4);
    while (c.next_scanline < c.image_height) {
        const UInt8* from = cmyk.data() + std::size_t(c.next_scanline) * row.size();
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = UInt8(255 - from[i]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<UInt8> bytes(out, out + length);
    std::free(out);
    return bytes;
}

class CmykBatch : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert) || !fs::exists(kSrgb)) GTEST_SKIP() << "ImageMagick is missing";
        FSSpec spec;
        if (PrvGenericCMYKProfile(spec) != noErr || pv::files::SpecToPath(spec, generic_) != noErr)
            GTEST_SKIP() << "no generic CMYK profile installed";
        PrefsStoreTest::SetUp();
        sources_ = fs::path(root_) / "sources";
        fs::create_directories(sources_);
    }
    void TearDown() override {
        Aktionenloeschen();
        PrefsStoreTest::TearDown();
    }

    using Run = pvtest::ConverterRun;
    Run Convert(const char* actions, const std::vector<std::string>& sources, const fs::path& destination) {
        return pvtest::RunConverter(kExamples / actions, sources, destination);
    }

    std::string generic_;
    fs::path sources_;
};

}  // namespace

TEST_F(CmykBatch, FilesWithoutProfileConvertThroughTheGenericProfileAndResaveAsCmyk) {
    // A smooth colour chart with saturated corners, in CMYK by ImageMagick's
    // formula (no profile is attached).
    const fs::path chart = sources_ / "chart.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "48x32", "gradient:#ff2010-#1040e0", "(", "-size",
                                    "48x32", "gradient:#20e040-#f0f020", "-rotate", "90", "-resize", "48x32!", ")",
                                    "-compose", "Blend", "-define", "compose:args=50", "-composite", "-depth", "8",
                                    chart.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, chart.string(), "-colorspace", "CMYK", "-quality", "95",
                                    (sources_ / "cmyk.jpg").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, chart.string(), "-colorspace", "CMYK",
                                    (sources_ / "tiff-cmyk.tif").string()}));
    std::string raw;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, chart.string(), "-colorspace", "CMYK", "-depth", "8", "cmyk:-"},
                                   &raw));
    ASSERT_EQ(raw.size(), std::size_t(48 * 32 * 4));
    pvtool::Schreiben(sources_ / "ycck.jpg", YcckJpeg(std::vector<UInt8>(raw.begin(), raw.end()), 48, 32));
    const char* const names[] = {"cmyk.jpg", "ycck.jpg", "tiff-cmyk.tif"};
    std::vector<std::string> sources;
    for (const char* n : names) sources.push_back((sources_ / n).string());

    // To PNG: every file, exit status 0, no alert.
    const fs::path png = fs::path(root_) / "png";
    Run run = Convert("save-as-png.actions", sources, png);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("Alert"), std::string::npos) << run.err;
    for (const char* n : names) {
        SCOPED_TRACE(n);
        const fs::path source = sources_ / n;
        const fs::path target = png / (fs::path(n).stem().string() + ".png");
        Raster ours, profiled, plain;
        ASSERT_TRUE(Decode({pvtool::kConvert, target.string()}, ours));
        // Perceptual rendering, which in Little CMS maps black points as
        // ImageMagick's black-point compensation does.
        ASSERT_TRUE(Decode({pvtool::kConvert, source.string(), "-black-point-compensation", "-profile", generic_,
                            "-profile", kSrgb},
                           profiled));
        ASSERT_TRUE(Decode({pvtool::kConvert, source.string(), "-colorspace", "sRGB"}, plain));
        // The same profile conversion: a few units of rounding, more where the
        // 8-bit transform interpolates the saturated corners of the chart
        // that ImageMagick converts in 16 bits.
        const Difference d = Compare(ours, profiled);
        EXPECT_LE(d.max, 14);
        EXPECT_LE(d.mean, 1.5);
        // ImageMagick's formula takes ink as filters on white; a printing
        // profile renders ink as printed, duller and darker: on a chart of
        // saturated colours about 25 units apart on average, 55 at most.
        const Difference p = Compare(ours, plain);
        EXPECT_LE(p.max, 72);
        EXPECT_LE(p.mean, 32);
    }

    // Re-saved as half-size JPEG: still CMYK (with the profile its values are
    // in), colours as the profile conversion of the half-size source shows them.
    const fs::path jpeg = fs::path(root_) / "jpeg";
    run = Convert("scale-50-save-as-jpeg.actions", sources, jpeg);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("Alert"), std::string::npos) << run.err;
    for (const char* n : names) {
        SCOPED_TRACE(n);
        const fs::path target = jpeg / (fs::path(n).stem().string() + ".jpg");
        std::string space;
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%[colorspace] %w %h", target.string()}, &space));
        EXPECT_EQ(space, "CMYK 24 16");
        Raster ours, expected;
        ASSERT_TRUE(Decode({pvtool::kConvert, target.string(), "-black-point-compensation", "-profile", kSrgb}, ours));
        ASSERT_TRUE(Decode({pvtool::kConvert, (sources_ / n).string(), "-black-point-compensation", "-profile",
                            generic_, "-profile", kSrgb, "-resize", "50%"},
                           expected));
        const Difference d = Compare(ours, expected);
        EXPECT_LE(d.mean, 6) << "two resamplings, a JPEG round trip and two profile conversions";
    }
}

// A CMYK JPEG that carries its profile converts through that profile as
// Little CMS's own JPEG tool converts it.
TEST_F(CmykBatch, EmbeddedProfileConvertsAsLittleCmsJpegToolDoes) {
    const char* const jpgicc = "/usr/bin/jpgicc";
    if (!pvtool::Vorhanden(jpgicc)) GTEST_SKIP() << "liblcms2-utils is missing";
    const fs::path source = sources_ / "embedded.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "48x32", "gradient:#ff2010-#1040e0", "-profile", kSrgb,
                                    "-profile", generic_, "-quality", "95", source.string()}));
    const fs::path judged = fs::path(root_) / "jpgicc.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({jpgicc, "-q", "100", source.string(), judged.string()}));
    const fs::path png = fs::path(root_) / "png";
    const Run run = Convert("save-as-png.actions", {source.string()}, png);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err.find("Alert"), std::string::npos) << run.err;
    Raster ours, theirs;
    ASSERT_TRUE(Decode({pvtool::kConvert, (png / "embedded.png").string()}, ours));
    ASSERT_TRUE(Decode({pvtool::kConvert, judged.string()}, theirs));
    const Difference d = Compare(ours, theirs);
    EXPECT_LE(d.mean, 2) << "the tool writes its result as JPEG again";
    EXPECT_LE(d.max, 12);
}
