// EXIF data of the newer image containers, read as the capture dates, the
// search and the geotagging read it (ExifReadFromFile): a JPEG XL file's
// 'Exif' box, stored plainly (as exiftool writes it) or Brotli-compressed in
// a 'brob' box (as cjxl keeps a JPEG's EXIF), and a HEIF file's EXIF item of
// its primary image. exiftool (or the JPEG the file was made from) judges.
#include <gtest/gtest.h>

#include <unistd.h>

#include <libheif/heif.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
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

// The EXIF APP1 payload ("Exif", 0, 0, TIFF structure) of a JPEG.
std::string Exifsegment(const fs::path& jpeg) {
    std::string d;
    std::FILE* f = std::fopen(jpeg.c_str(), "rb");
    if (!f) return {};
    char puffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(puffer, 1, sizeof puffer, f)) > 0) d.append(puffer, n);
    std::fclose(f);
    for (std::size_t i = 2; i + 4 < d.size();) {
        const unsigned marker = UInt8(d[i + 1]);
        const std::size_t laenge = std::size_t(UInt8(d[i + 2])) << 8 | UInt8(d[i + 3]);
        if (marker == 0xE1 && d.compare(i + 4, 4, "Exif") == 0) return d.substr(i + 4, laenge - 2);
        i += 2 + laenge;
    }
    return {};
}

// A HEIF file whose thumbnail carries EXIF data of its own, stored before the
// primary image's: exiftool takes the primary image's as the file's (the
// thumbnail's is a sub-document), and so must the capture date, the search
// and the resolution read on opening.
TEST_F(ExifImageContainers, HeifTakesThePrimaryImagesExifItem) {
    const fs::path fremd = dir_ / "thumb.jpg", eigen = dir_ / "main.jpg";
    for (const auto& [datei, args] :
         {std::pair{fremd, std::vector<std::string>{"-DateTimeOriginal=2001:01:01 01:01:01", "-Make=ThumbMaker",
                                                    "-XResolution=96", "-YResolution=96"}},
          std::pair{eigen, std::vector<std::string>{"-DateTimeOriginal=2002:02:02 02:02:02", "-Make=MainMaker",
                                                    "-XResolution=300", "-YResolution=300"}}}) {
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:gray", datei.string()}));
        std::vector<std::string> arg{kExiftool, "-q", "-overwrite_original", "-ResolutionUnit=inches"};
        arg.insert(arg.end(), args.begin(), args.end());
        arg.push_back(datei.string());
        ASSERT_TRUE(pvtool::Ausfuehren(arg));
    }
    const std::string a = Exifsegment(fremd), b = Exifsegment(eigen);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());

    // libheif: a 64 x 48 picture with a 16-pixel thumbnail; the thumbnail's
    // EXIF item is added first.
    const fs::path heic = dir_ / "two.heic";
    {
        heif_context* ctx = heif_context_alloc();
        heif_encoder* enc = nullptr;
        heif_image* img = nullptr;
        heif_image_handle* haupt = nullptr;
        heif_image_handle* daumen = nullptr;
        bool ok = heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc).code == heif_error_Ok &&
                  heif_image_create(64, 48, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img).code ==
                      heif_error_Ok &&
                  heif_image_add_plane(img, heif_channel_interleaved, 64, 48, 8).code == heif_error_Ok;
        if (ok) {
            int zeile = 0;
            uint8_t* p = heif_image_get_plane(img, heif_channel_interleaved, &zeile);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    p[y * zeile + 3 * x] = uint8_t(x * 4);
                    p[y * zeile + 3 * x + 1] = uint8_t(y * 5);
                    p[y * zeile + 3 * x + 2] = 128;
                }
            ok = heif_context_encode_image(ctx, img, enc, nullptr, &haupt).code == heif_error_Ok &&
                 heif_context_encode_thumbnail(ctx, img, haupt, enc, nullptr, 16, &daumen).code == heif_error_Ok &&
                 heif_context_add_exif_metadata(ctx, daumen, a.data(), int(a.size())).code == heif_error_Ok &&
                 heif_context_add_exif_metadata(ctx, haupt, b.data(), int(b.size())).code == heif_error_Ok &&
                 heif_context_write_to_file(ctx, heic.c_str()).code == heif_error_Ok;
        }
        if (daumen) heif_image_handle_release(daumen);
        if (haupt) heif_image_handle_release(haupt);
        if (img) heif_image_release(img);
        if (enc) heif_encoder_release(enc);
        heif_context_free(ctx);
        if (!ok) GTEST_SKIP() << "libheif cannot encode HEVC here";
    }
    // exiftool: the primary image's data are the file's.
    ASSERT_EQ(Tool(heic, "DateTimeOriginal"), "2002:02:02 02:02:02");
    ASSERT_EQ(Tool(heic, "Make"), "MainMaker");
    ASSERT_EQ(Tool(heic, "XResolution"), "300");

    ExifInfo* info = nullptr;
    ExifReadFromFile(Spec(heic), info);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Text(info, kExifIfdExif, 36867), "2002:02:02 02:02:02");
    EXPECT_EQ(Text(info, kExifIfd0, 271), "MainMaker");
    ExifDisposeInfo(info);

    GWorldPtr gw = nullptr;
    CTabHandle farben = nullptr;
    SInt16 tiefe = 0;
    SInt32 breite = 0, hoehe = 0, hdpi = 0, vdpi = 0;
    const char* art = nullptr;
    ASSERT_EQ(PrvImportImageFile(Spec(heic), &gw, &farben, &tiefe, &breite, &hoehe, &hdpi, &vdpi, &art, true, 0,
                                 true, false),
              noErr);
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&farben);
    EXPECT_EQ(breite, 64);
    EXPECT_EQ(hdpi, 300);
    EXPECT_EQ(vdpi, 300);
}

}  // namespace
