// EXIF data of the newer image containers, read as the capture dates, the
// search and the geotagging read it (ExifReadFromFile): a JPEG XL file's
// 'Exif' box, stored plainly (as exiftool writes it) or Brotli-compressed in
// a 'brob' box (as cjxl keeps a JPEG's EXIF), and a HEIF file's EXIF item of
// its primary image. exiftool (or the JPEG the file was made from) judges.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/ExifDates.h"
#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "platform/MacTypes.h"
#include "records/ExifInfo.h"
#include "support/external_tools.h"

namespace {

namespace fs = std::filesystem;
const char* const kExiftool = "/usr/bin/exiftool";
const char* const kCjxl = "/usr/bin/cjxl";
const char* const kHeifenc = "/usr/bin/heif-enc";

class ExifImageContainers : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {kExiftool, kCjxl, kHeifenc, pvtool::kConvert})
            if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " missing";
        dir_ = fs::path(testing::TempDir()) / ("exif_containers_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    static FSSpec Spec(const fs::path& file) {
        FSSpec spec{};
        pv::files::PathToSpec(file.string(), spec);
        return spec;
    }
    static std::string Text(ExifInfo* info, UInt16 ifd, UInt16 tag) {
        char buffer[128] = {};
        if (!info || !ExifGetTagString(info, ifd, tag, buffer)) return "<missing>";
        return buffer;
    }
    static std::string Tool(const fs::path& file, const std::string& tag) {
        std::string out;
        EXPECT_TRUE(pvtool::Ausfuehren({kExiftool, "-n", "-s3", "-" + tag, file.string()}, &out));
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    // The latitude in degrees as the record holds it (negative south).
    static double Latitude(ExifInfo* info) {
        UInt32 n1 = 0, d1 = 1, n2 = 0, d2 = 1, n3 = 0, d3 = 1;
        if (!info || !ExifGetRational3(info, kExifIfdGps, 2, n1, d1, n2, d2, n3, d3) || !d1 || !d2 || !d3) return 999;
        const double grad = double(n1) / d1 + double(n2) / d2 / 60 + double(n3) / d3 / 3600;
        return Text(info, kExifIfdGps, 1) == "S" ? -grad : grad;
    }
    // A camera-like JPEG: a picture, a capture date and a position.
    fs::path Kamera(const std::string& name, const std::string& datum, const std::string& breite) {
        const fs::path jpeg = dir_ / name;
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "gradient:red-blue", jpeg.string()}));
        EXPECT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-DateTimeOriginal=" + datum,
                                        "-GPSLatitude=" + breite, "-GPSLatitudeRef=S", "-Make=Maker",
                                        jpeg.string()}));
        return jpeg;
    }

    fs::path dir_;
};

// JPEG XL: a plain 'Exif' box written by exiftool, and the compressed box
// cjxl makes of a JPEG's EXIF. Both give the date, the position and the
// maker, and the capture date the browser takes from the record.
TEST_F(ExifImageContainers, JpegXlExifBoxPlainOrCompressed) {
    // exiftool wraps the bare codestream in a container and adds the box.
    const fs::path png = dir_ / "p.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "gradient:red-blue", png.string()}));
    const fs::path plain = dir_ / "plain.jxl";
    ASSERT_TRUE(pvtool::Ausfuehren({kCjxl, "--quiet", png.string(), plain.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-m", "-q", "-overwrite_original",
                                    "-DateTimeOriginal=2022:01:02 03:04:05", "-GPSLatitude=10.5",
                                    "-GPSLatitudeRef=S", "-Make=Maker", plain.string()}));
    ASSERT_EQ(Tool(plain, "DateTimeOriginal"), "2022:01:02 03:04:05");
    // cjxl keeps the JPEG's EXIF Brotli-compressed ('brob').
    const fs::path jpeg = Kamera("k.jpg", "2021:05:06 07:08:09", "48.25");
    const fs::path brob = dir_ / "brob.jxl";
    ASSERT_TRUE(pvtool::Ausfuehren({kCjxl, "--quiet", "--lossless_jpeg=1", jpeg.string(), brob.string()}));
    std::string kaesten;
    {
        std::FILE* f = std::fopen(brob.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char puffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(puffer, 1, sizeof puffer, f)) > 0) kaesten.append(puffer, n);
        std::fclose(f);
    }
    ASSERT_NE(kaesten.find("brobExif"), std::string::npos) << "cjxl no longer compresses the box";

    const struct {
        const char* name;
        fs::path datei;
        const char* datum;
        double breite;
    } faelle[] = {
        {"plain", plain, "2022:01:02 03:04:05", -10.5},
        {"compressed", brob, "2021:05:06 07:08:09", -48.25},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        ExifInfo* info = nullptr;
        ExifReadFromFile(Spec(f.datei), info);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(Text(info, kExifIfdExif, 36867), f.datum);
        EXPECT_EQ(Text(info, kExifIfd0, 271), "Maker");
        EXPECT_NEAR(Latitude(info), f.breite, 1e-6);
        Str255 text;
        EXPECT_TRUE(Getexifdatefromexifptr(info, text));
        EXPECT_EQ(text.str(), f.datum);
        ExifDisposeInfo(info);
    }
    // A bare codestream carries no EXIF.
    ExifInfo* info = nullptr;
    const fs::path bare = dir_ / "bare.jxl";
    ASSERT_TRUE(pvtool::Ausfuehren({kCjxl, "--quiet", png.string(), bare.string()}));
    ExifReadFromFile(Spec(bare), info);
    EXPECT_EQ(info, nullptr);
    ExifDisposeInfo(info);
}

}  // namespace
