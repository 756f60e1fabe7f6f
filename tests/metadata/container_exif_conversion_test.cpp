// A camera's picture in the newer containers (WebP, HEIF, JPEG XL) and in a
// PNG's eXIf chunk, made by
// the formats' own tools from one camera-like JPEG, converted by the
// command-line batch to JPEG and to TIFF: exiftool must find the camera, the
// dates, the exposure and the position in what was written, as it finds them
// after the JPEG itself is converted, and an orientation that agrees with the
// pixels. The decoding libraries turn HEIF pictures by their transforms and
// JPEG XL pictures by their orientation, so those come upright and say 1; a
// WebP picture stands as stored, and "open rotate upon exif" turns it as it
// turns a JPEG, or leaves it with the camera's value.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/SettingsRecords.h"
#include "prefs/prefs_test_support.h"
#include "records/Aktionen.h"
#include "records/Globals.h"
#include "shell/Startup.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/heif_writer.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples";
const char* const kExiftool = "/usr/bin/exiftool";
const char* const kIdentify = "/usr/bin/identify";
const char* const kCwebp = "/usr/bin/cwebp";
const char* const kHeifenc = "/usr/bin/heif-enc";
const char* const kCjxl = "/usr/bin/cjxl";

// The camera's tags (exiftool names), as exiftool -n reads them back.
const char* const kCameraTags[][2] = {
    {"IFD0:Make", "Maker"},
    {"IFD0:Model", "Model X"},
    {"ExifIFD:DateTimeOriginal", "2021:06:05 14:03:02"},
    {"ExifIFD:ExposureTime", "0.008"},
    {"GPS:GPSLatitude", "48.5"},
    {"GPS:GPSLatitudeRef", "N"},
    {"GPS:GPSLongitude", "9.25"},
    {"GPS:GPSLongitudeRef", "E"},
};

// One source file and what a conversion of it must give: the picture's size
// in the half-size JPEG and its orientation, with "open rotate upon exif" on
// and off.
struct Row {
    const char* name;
    const char* file;
    int onWidth, onHeight, onOrientation;
    int offWidth, offHeight, offOrientation;
};

// Every source holds the camera's 64 x 48 picture with the EXIF orientation
// 6 (turn 90 degrees clockwise to view).
const Row kRows[] = {
    // The JPEG itself: its pixels stand as stored, the orientation is the camera's.
    {"JPEG", "cam.jpg", 24, 32, 1, 32, 24, 6},
    // cwebp copies the EXIF chunk; the pixels stand as stored.
    {"WebP", "webp.webp", 24, 32, 1, 32, 24, 6},
    // heif-enc copies the EXIF item but writes no transform: HEIF viewers
    // ignore the EXIF orientation, the picture stays as it is.
    {"HEIF, EXIF only", "heic-exif.heic", 32, 24, 1, 32, 24, 1},
    // A phone's HEIC: an 'irot' transform that libheif applies, and the EXIF
    // orientation that says the same.
    {"HEIF, irot", "heic-irot.heic", 24, 32, 1, 24, 32, 1},
    // cjxl's JPEG transcoding: the orientation in the codestream (libjxl
    // applies it), the EXIF in a compressed 'brob' box.
    {"JPEG XL, transcoded", "jxl-brob.jxl", 24, 32, 1, 24, 32, 1},
    // A plain 'Exif' box exiftool wrote, the codestream unturned.
    {"JPEG XL, Exif box", "jxl-box.jxl", 32, 24, 1, 32, 24, 1},
    // A PNG's eXIf chunk (exiftool writes it after the pixels): they stand
    // as stored, as a JPEG's do.
    {"PNG, eXIf", "png-exif.png", 24, 32, 1, 32, 24, 6},
};

class ContainerExifConversion : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        for (const char* tool : {kExiftool, kIdentify, kCwebp, kHeifenc, kCjxl, pvtool::kConvert})
            if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is missing";
        PrefsStoreTest::SetUp();
        sources_ = fs::path(root_) / "sources";
        fs::create_directories(sources_);
        MakeSources();
    }
    void TearDown() override {
        Aktionenloeschen();
        PrefsStoreTest::TearDown();
    }

    fs::path Source(const char* file) const { return sources_ / file; }

    std::vector<std::string> SourcePaths() const {
        std::vector<std::string> paths;
        for (const Row& r : kRows) paths.push_back(Source(r.file).string());
        return paths;
    }

    void MakeSources();

    // "open rotate upon exif" (and the JPEG option "keep the EXIF segment as
    // read") as an earlier session stored it.
    void StoreTurning(bool on, bool asRead = false) {
        Start();
        G_origingParameterPtr->Openrotateuponexif = on ? 1 : 0;
        Speicherwortsetzen(*G_saveprefsptr, kSpJpegexifwiegelesen, asRead ? 1 : 0);
        ASSERT_TRUE(Prefssichern());
        pv::prefs::ReleaseSettings();
    }

    static std::string Tag(const fs::path& file, const std::string& tag) {
        return pvtool::Zeilen({kExiftool, "-n", "-s3", "-" + tag, file.string()});
    }
    static std::string Size(const fs::path& file) {
        return pvtool::Zeilen({kIdentify, "-format", "%w %h", file.string() + "[0]"});
    }
    static void ExpectCamera(const fs::path& file) {
        for (const auto& [tag, value] : kCameraTags) EXPECT_EQ(Tag(file, tag), value) << tag;
    }

    fs::path sources_;
};

void ContainerExifConversion::MakeSources() {
    const fs::path cam = Source("cam.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren(
        {pvtool::kConvert, "-size", "64x48", "gradient:orange-navy", "-quality", "92", cam.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Make=Maker", "-Model=Model X",
                                    "-DateTimeOriginal=2021:06:05 14:03:02", "-ExposureTime=1/125",
                                    "-GPSLatitude=48.5", "-GPSLatitudeRef=N", "-GPSLongitude=9.25",
                                    "-GPSLongitudeRef=E", "-Orientation#=6", cam.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kCwebp, "-quiet", "-metadata", "exif", cam.string(), "-o",
                                    Source("webp.webp").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kHeifenc, "-q", "90", cam.string(), "-o", Source("heic-exif.heic").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {kCjxl, "--quiet", "--lossless_jpeg=1", cam.string(), Source("jxl-brob.jxl").string()}));
    const fs::path png = sources_ / "plain.png";
    // Made anew: cjxl would take the orientation of a PNG's eXIf chunk into
    // the codestream.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "gradient:orange-navy", png.string()}));
    const fs::path box = Source("jxl-box.jxl");
    ASSERT_TRUE(pvtool::Ausfuehren({kCjxl, "--quiet", png.string(), box.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-m", "-q", "-overwrite_original", "-TagsFromFile", cam.string(),
                                    "-EXIF:all", box.string()}));
    fs::remove(png);
    const fs::path pngExif = Source("png-exif.png");
    ASSERT_TRUE(
        pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "gradient:orange-navy", pngExif.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-m", "-q", "-overwrite_original", "-TagsFromFile", cam.string(),
                                    "-EXIF:all", pngExif.string()}));

    // The phone's HEIC: the stored picture as it left the sensor, an 'irot'
    // to view it, the camera's EXIF (orientation 6) as its item.
    std::string exif;
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-b", "-EXIF", cam.string()}, &exif));
    ASSERT_GT(exif.size(), 8u);
    ASSERT_TRUE(pvtest::WriteOrientedHeic(Source("heic-irot.heic").string(), 64, 48, 6, exif))
        << "libheif cannot write the HEIC";

    // The fixtures are what the rows say: the camera's tags in every one
    // (exiftool reads no compressed 'brob' box), orientation 6 in the EXIF.
    for (const Row& r : kRows) {
        if (std::string(r.file) == "jxl-brob.jxl") continue;
        SCOPED_TRACE(r.file);
        ExpectCamera(Source(r.file));
        EXPECT_EQ(Tag(Source(r.file), "IFD0:Orientation"), "6");
    }
}

// Half-size JPEG under both values of "open rotate upon exif": the camera's
// tags, the picture's size and the orientation of the table, and a new
// thumbnail of the picture as written (in the picture's shape, IFD1 saying
// what IFD0 says).
TEST_F(ContainerExifConversion, JpegTargetsKeepTheCameraAndAnOrientationThatFitsThePixels) {
    for (const int pass : {0, 1, 2}) {
        const bool turning = pass != 1, asRead = pass == 2;
        SCOPED_TRACE(asRead ? "EXIF as read" : turning ? "open rotate upon exif on" : "off");
        const std::string name = asRead ? "as-read" : turning ? "turned" : "as-stored";
        UseConfig(name);
        StoreTurning(turning, asRead);
        const fs::path out = fs::path(root_) / ("jpeg-" + name);
        ASSERT_EQ(pvtest::RunConverter(kExamples / "scale-50-save-as-jpeg.actions", SourcePaths(), out).status, 0);
        for (const Row& r : kRows) {
            SCOPED_TRACE(r.name);
            const fs::path target = out / fs::path(r.file).replace_extension(".jpg").filename();
            ASSERT_TRUE(fs::exists(target)) << target;
            ExpectCamera(target);
            const int w = turning ? r.onWidth : r.offWidth, h = turning ? r.onHeight : r.offHeight;
            const int o = turning ? r.onOrientation : r.offOrientation;
            EXPECT_EQ(Size(target), std::to_string(w) + " " + std::to_string(h));
            EXPECT_EQ(Tag(target, "IFD0:Orientation"), std::to_string(o));
            // Kept as read, the block keeps the file's thumbnail (these have none).
            if (asRead) continue;
            const std::string thumbnailOrientation = Tag(target, "IFD1:Orientation");
            EXPECT_TRUE(thumbnailOrientation.empty() || thumbnailOrientation == std::to_string(o))
                << thumbnailOrientation;
            const fs::path thumbnail = fs::path(root_) / "thumbnail.jpg";
            ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-b", "-ThumbnailImage", target.string()}, thumbnail.string()));
            int tw = 0, th = 0;
            ASSERT_EQ(std::sscanf(Size(thumbnail).c_str(), "%d %d", &tw, &th), 2) << "no thumbnail";
            EXPECT_EQ(tw > th, w > h) << tw << " x " << th;
        }
    }
}

// TIFF, turned a quarter clockwise by the action: the camera's tags, and no
// orientation other than 1 on pixels that stood upright when they were turned.
TEST_F(ContainerExifConversion, TiffTargetsKeepTheCameraAndStandUpright) {
    StoreTurning(true);
    const fs::path out = fs::path(root_) / "tiff";
    ASSERT_EQ(pvtest::RunConverter(kExamples / "rotate-90-save-as-tiff.actions", SourcePaths(), out).status, 0);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const fs::path target = out / fs::path(r.file).replace_extension(".tif").filename();
        ASSERT_TRUE(fs::exists(target)) << target;
        ExpectCamera(target);
        EXPECT_EQ(Size(target), std::to_string(2 * r.onHeight) + " " + std::to_string(2 * r.onWidth));
        const std::string orientation = Tag(target, "IFD0:Orientation");
        EXPECT_TRUE(orientation.empty() || orientation == "1") << orientation;
    }
}

}  // namespace
