// The importer bridge on files: WebP, HEIF and OpenEXR files made by their
// own tools import with ImageMagick's pixels (or the OpenEXR library's),
// thumbnails stand upright and keep within their size, damaged files give
// -11 and no buffer; conversions to TIFF and OpenEXR carry the decoded pixels
// and never leave half a file.
#include "bridges/PrvImageIO.h"

#include <gtest/gtest.h>

#include <ImfRgbaFile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<UInt8>;

int LargestDifference(const Bytes& a, const Bytes& b) {
    // 1000 is more than two bytes can ever differ, so buffers of different sizes fail every limit
    // used here. Two empty buffers count as equal.
    if (a.size() != b.size()) return 1000;
    int d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

// The arguments follow the convert command and end with an output such as "rgb:-", which sends raw
// bytes to standard output. A failed run gives no bytes.
Bytes Magick(const std::vector<std::string>& args) {
    std::vector<std::string> v{pvtool::kConvert};
    v.insert(v.end(), args.begin(), args.end());
    std::string out;
    if (!pvtool::Programm(v, out)) return {};
    return Bytes(out.begin(), out.end());
}

// An import's results, the buffer released with the object.
struct Import {
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    // The start values are ones a successful import wouldn't leave, so a result that was never
    // written is noticed.
    SInt16 depth = -1;
    SInt32 width = -1, height = -1, hdpi = -1, vdpi = -1;
    const char* type = "unset";
    OSErr err = 1;
    // The import runs in the constructor and its outcome is kept in err, so a test can also look
    // at the results of a failed import.
    Import(const std::string& path, bool full, SInt32 thumbnail = 0, bool quarter = false) {
        FSSpec spec;
        // The conversion's result is passed over; for a file that doesn't exist the error is
        // expected from the import itself.
        pv::files::PathToSpec(path, spec);
        err = PrvImportImageFile(spec, &gw, &ctab, &depth, &width, &height, &hdpi, &vdpi, &type, full, thumbnail,
                                 true, quarter);
    }
    ~Import() {
        // Runs after failed imports as well, when both pointers are still null.
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
    }
    Bytes Rgb() const {
        Bytes v;
        if (!gw) return v;
        pv::bridges::GWorldLock lock(gw);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        const std::size_t rowBytes = std::size_t(PrvGetRowBytes(gw));
        // Walks the reported width and height, which must therefore match the buffer; the size
        // tests check that with PrvGetGWorldSize.
        for (SInt32 y = 0; y < height; ++y)
            for (SInt32 x = 0; x < width; ++x)
                v.insert(v.end(), base + y * rowBytes + x * 4 + 1, base + y * rowBytes + x * 4 + 4);
        return v;
    }
};

FSSpec Spec(const std::string& path) {
    FSSpec spec;
    pv::files::PathToSpec(path, spec);
    return spec;
}

class ImageIOFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Made());
        // 40 x 30: colour ramps with a half-transparent corner.
        source_ = Path("source.png");
        // Rotating the second gradient makes it 30 x 40, and the "!" forces it back to 40 x 30
        // regardless of proportions. Red to blue runs down the picture and green comes in across
        // it, so no two directions look alike; the alpha change is limited to the 10 x 8 corner.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "gradient:red-blue", "(", "-size",
                                        "40x30", "gradient:none-lime", "-rotate", "90", "-resize", "40x30!", ")",
                                        "-composite", "-alpha", "set", "-region", "10x8+0+0", "-channel", "A",
                                        "-evaluate", "set", "50%", "+region", "PNG32:" + source_}));
    }
    std::string Path(const std::string& name) const { return dir_.String() + "/" + name; }
    // Encodes source_ with the given options. A failure is recorded with EXPECT_TRUE, because
    // gtest's ASSERT macros can't be used in a function that returns a value.
    std::string Webp(const std::string& name, std::vector<std::string> options) {
        const std::string webp = Path(name);
        std::vector<std::string> args{"/usr/bin/cwebp", "-quiet"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {source_, "-o", webp});
        EXPECT_TRUE(pvtool::Ausfuehren(args));
        return webp;
    }
    // The files in the folder besides the given ones.
    std::vector<std::string> Others(const std::vector<std::string>& known) const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(dir_.String())) {
            const std::string n = e.path().filename().string();
            // Names are compared without their folder, so callers pass plain file names.
            if (std::find(known.begin(), known.end(), n) == known.end()) v.push_back(n);
        }
        return v;
    }

    pvtest::TempDir dir_{"pv-imageio"};
    std::string source_;
};

TEST_F(ImageIOFiles, FilesOfTheFormatsToolsImportWithTheirPixels) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    // The import shows transparent parts over white, so the reference is flattened on white before
    // it is compared.
    const Bytes overWhite = Magick({source_, "-background", "white", "-flatten", "-depth", "8", "rgb:-"});
    ASSERT_EQ(overWhite.size(), 40u * 30u * 3u);
    {
        // "-lossless" alone may change colours under fully transparent pixels; "-exact" keeps them
        // too.
        const std::string webp = Webp("pic.webp", {"-lossless", "-exact"});
        Import i(webp, true);
        ASSERT_EQ(i.err, noErr);
        ASSERT_NE(i.gw, nullptr);
        EXPECT_EQ(i.width, 40);
        EXPECT_EQ(i.height, 30);
        EXPECT_EQ(i.depth, 32);
        EXPECT_EQ(i.hdpi, 72);
        EXPECT_EQ(i.vdpi, 72);
        EXPECT_STREQ(i.type, "org.webmproject.webp");
        ASSERT_NE(i.ctab, nullptr);
        EXPECT_EQ((**i.ctab).ctSize, -1);  // 32 bits: no entries
        EXPECT_LE(LargestDifference(i.Rgb(), overWhite), 1);
        SInt32 w = 0, h = 0;
        // The size is also asked for on its own and must agree with that of the full import.
        EXPECT_EQ(PrvGetImageFileSize(Spec(webp), &w, &h), noErr);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
    }
    if (pvtool::Vorhanden("/usr/bin/heif-enc")) {
        const std::string opaque = Path("opaque.png");
        // The HEIF picture is made from a flattened copy, so alpha plays no part in this
        // comparison.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, source_, "-background", "white", "-flatten", opaque}));
        const std::string heic = Path("pic.heic");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/heif-enc", "-q", "90", opaque, "-o", heic}));
        Import i(heic, true);
        ASSERT_EQ(i.err, noErr);
        EXPECT_STREQ(i.type, "public.heic");
        EXPECT_EQ(i.width, 40);
        // The reference is decoded from the same HEIC file, so the loss from encoding is in both
        // pictures and the limit of 3 has to cover only differences between decoders and colour
        // conversions.
        EXPECT_LE(LargestDifference(i.Rgb(), Magick({heic, "-colorspace", "sRGB", "-depth", "8", "rgb:-"})), 3);
    }
    {
        // OpenEXR: written by the library, made tiled and multi-part by the
        // format's tools.
        const std::string exr = Path("scan.exr");
        // Red goes from 0 to 1 over the 16 columns and green from 0 to 1 over the 9 rows, so both
        // ends of the range are tested.
        std::vector<Imf::Rgba> px(16 * 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 16; ++x) px[std::size_t(y * 16 + x)] = Imf::Rgba(x / 15.0f, y / 8.0f, 0.25f, 1.0f);
        {
            // The output file is closed by its destructor at the end of this block; only then is
            // it complete for the tools and the import.
            Imf::RgbaOutputFile out(exr.c_str(), 16, 9, Imf::WRITE_RGBA);
            out.setFrameBuffer(px.data(), 1, 16);
            out.writePixels(9);
        }
        std::vector<std::string> files{exr};
        if (pvtool::Vorhanden("/usr/bin/exrmaketiled")) {
            files.push_back(Path("tiled.exr"));
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exrmaketiled", "-t", "4", "4", exr, files.back()}));
        }
        if (pvtool::Vorhanden("/usr/bin/exrmultipart")) {
            files.push_back(Path("parts.exr"));
            // The same picture is given twice, so the expected pixels don't depend on which part
            // is read.
            ASSERT_TRUE(pvtool::Ausfuehren(
                {"/usr/bin/exrmultipart", "-combine", "-i", exr, exr, "-o", files.back()}));
        }
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            Import i(file, true);
            ASSERT_EQ(i.err, noErr);
            EXPECT_STREQ(i.type, "com.ilm.openexr-image");
            ASSERT_EQ(i.width, 16);
            ASSERT_EQ(i.height, 9);
            const Bytes rgb = i.Rgb();
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 16; ++x) {
                    // Linear light as the display shows it, in sRGB.
                    auto srgb = [](double v) { return 255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055); };
                    // The file holds linear light. A green of 4 / 8 = 0.5 must arrive as about
                    // 188, whereas copying the value straight to a byte would give 128.
                    EXPECT_NEAR(rgb[std::size_t(y * 16 + x) * 3], srgb(x / 15.0), 1.0);
                    EXPECT_NEAR(rgb[std::size_t(y * 16 + x) * 3 + 1], srgb(y / 8.0), 1.0);
                }
        }
    }
}

// Sizes: a thumbnail keeps within its size and is never enlarged; a quarter
// divides once; without a thumbnail size the image comes at a quarter.
TEST_F(ImageIOFiles, ThumbnailAndQuarterSizes) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    const std::string webp = Webp("pic.webp", {"-lossless"});
    struct Case {
        bool full;
        SInt32 thumbnail;
        bool quarter;
        SInt32 width, height;
    };
    // Fractions are cut off: a quarter of 40 x 30 is 10 x 7. A thumbnail of 20 is 20 x 15, and its
    // quarter 5 x 3. A size of 100 leaves 40 x 30 as it is. With neither full size nor a thumbnail
    // size the result is 10 x 7, whether the quarter is asked for or not.
    for (const Case c : {Case{true, 0, false, 40, 30}, Case{true, 0, true, 10, 7}, Case{false, 20, false, 20, 15},
                         Case{false, 20, true, 5, 3}, Case{false, 100, false, 40, 30}, Case{false, 0, false, 10, 7},
                         Case{false, 0, true, 10, 7}}) {
        SCOPED_TRACE(std::to_string(c.full) + " " + std::to_string(c.thumbnail) + " " + std::to_string(c.quarter));
        Import i(webp, c.full, c.thumbnail, c.quarter);
        ASSERT_EQ(i.err, noErr);
        ASSERT_NE(i.gw, nullptr);
        EXPECT_EQ(i.width, c.width);
        EXPECT_EQ(i.height, c.height);
        SInt32 w = 0, h = 0;
        // The reported size and the real size of the buffer are checked separately, since callers
        // walk the pixels with the reported one.
        PrvGetGWorldSize(i.gw, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // A reduced image is the mean of what it covers.
    Import half(webp, false, 20, false);
    const Bytes small = half.Rgb();
    const Bytes magick = Magick({source_, "-background", "white", "-flatten", "-filter", "box", "-resize", "20x15!",
                                 "-depth", "8", "rgb:-"});
    EXPECT_LE(LargestDifference(small, magick), 3);
}

// When memory cannot hold the buffer its sides are halved, at most twice;
// width and height report the buffer made.
TEST_F(ImageIOFiles, BuffersThatDoNotFitAreHalvedTwiceAtMost) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    const std::string webp = Webp("pic.webp", {"-lossless"});
    // A precondition for the limit of 1,000 bytes below: the file itself must still fit, so that
    // only the pixel buffer is turned down.
    ASSERT_LT(pvtool::Lesen(webp).size(), 1000u);
    // The limit holds for the whole process, so the old one is kept and put back after each
    // import.
    const Size before = pv::memory::AllocationLimit();
    struct Case {
        Size limit;
        OSErr err;
        SInt32 width, height;
    };
    // Limit 0: the file and the colour table are read, then every
    // allocation fails.
    for (const Case c : {Case{3000, noErr, 20, 15}, Case{1000, noErr, 10, 7}, Case{0, memFullErr, 0, 0}}) {
        SCOPED_TRACE(c.limit);
        if (c.limit)
            pv::memory::SetAllocationLimit(c.limit);
        else
            pv::memory::InjectAllocationFailureAfter(2);
        Import i(webp, true);
        // Lifted before the checks, so that the limit and the injected failures touch only the
        // import.
        pv::memory::SetAllocationLimit(before);
        pv::memory::ClearFailureInjection();
        EXPECT_EQ(i.err, c.err);
        EXPECT_EQ(i.gw != nullptr, c.err == noErr);
        if (c.err != noErr) continue;
        EXPECT_EQ(i.width, c.width);
        EXPECT_EQ(i.height, c.height);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(i.gw, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

// A picture whose EXIF orientation says "turned right" comes back upright
// as a thumbnail and as stored at full size.
TEST_F(ImageIOFiles, ThumbnailsStandUpright) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp") || !pvtool::Vorhanden("/usr/bin/exiftool"))
        GTEST_SKIP() << "cwebp or exiftool is missing";
    // 40 x 20, the left half red, the right half blue, stored turned: its
    // EXIF orientation 6 turns it a quarter to the right when shown.
    const std::string jpeg = Path("turned.jpg");
    // "+append" puts the squares side by side, which gives the stored 40 x 20 picture.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "20x20", "xc:red", "-size", "20x20", "xc:blue",
                                    "+append", "-quality", "95", jpeg}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", jpeg}));
    const std::string webp = Path("turned.webp");
    // cwebp drops metadata unless told to keep it, so the EXIF block is asked for by name.
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", "-metadata", "exif", jpeg, "-o", webp}));
    std::string orientation;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-s3", "-n", "-Orientation", webp}, orientation));
    // Checks the test file before the importer: a failure here points to the tools.
    ASSERT_EQ(orientation.substr(0, 1), "6") << "cwebp kept no orientation";

    Import full(webp, true);
    ASSERT_EQ(full.err, noErr);
    // At full size the pixels come as they are stored and the orientation isn't applied.
    EXPECT_EQ(full.width, 40);
    EXPECT_EQ(full.height, 20);
    // The limit of 40 equals the longer side, so nothing is reduced and only the turn changes 40 x
    // 20 into 20 x 40.
    Import thumb(webp, false, 40);
    ASSERT_EQ(thumb.err, noErr);
    ASSERT_EQ(thumb.width, 20);
    ASSERT_EQ(thumb.height, 40);
    // Turned right: the stored left (red) is now on top.
    const Bytes rgb = thumb.Rgb();
    // Rows 5 and 35 of 40, at column 10 of 20, lie in the middle of the upper and the lower half,
    // away from the blurred seam.
    const UInt8* top = &rgb[(5 * 20 + 10) * 3];
    const UInt8* bottom = &rgb[(35 * 20 + 10) * 3];
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);
}

TEST_F(ImageIOFiles, DamagedAndMissingFilesGiveNoBuffer) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    const Bytes whole = pvtool::Lesen(Webp("pic.webp", {}));
    const std::string cut = Path("cut.webp");
    // Half of the file: it still begins like a WebP picture, but its image data breaks off.
    pvtool::Schreiben(cut, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    const std::string text = Path("text.webp");
    pvtool::Schreiben(text, Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    for (const std::string& path : {cut, text}) {
        Import i(path, true);
        EXPECT_EQ(i.err, kPrvImageUndecodable) << path;
        EXPECT_EQ(i.gw, nullptr);
        EXPECT_EQ(i.ctab, nullptr);
        // Even a failed import reports 72, the value for files that give no resolution.
        EXPECT_EQ(i.hdpi, 72);
        // Started at 5, so the zeros checked below must have been written by the call.
        SInt32 w = 5, h = 5;
        // Only the text file is asked for its size: the cut picture keeps its beginning, from
        // which a size might still be read.
        if (path == text) {
            EXPECT_EQ(PrvGetImageFileSize(Spec(path), &w, &h), kPrvImageUndecodable);
            EXPECT_EQ(w, 0);
            EXPECT_EQ(h, 0);
        }
    }
    Import missing(Path("missing.webp"), true);
    // A missing file has an error of its own and isn't reported as undecodable.
    EXPECT_EQ(missing.err, fnfErr);
    EXPECT_EQ(missing.gw, nullptr);
}

TEST_F(ImageIOFiles, ConversionToTiffCarriesTheDecodedPixels) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    // Lossless with the transparent corner kept exactly: the TIFF must hold
    // the source's own RGBA values.
    // Names longer than a Mac name can hold, with characters Mac Roman lacks.
    std::string lang;
    // Twelve times eight characters make 96, or 120 bytes in UTF-8, before the extension is added.
    for (int i = 0; i < 12; ++i) lang += "Ωmega ä ";
    const std::string webp = Webp(lang + ".webp", {"-lossless", "-exact"});
    const std::string tif = Path(lang + " ✓.tif");
    ASSERT_EQ(PrvConvertToTIFF(Spec(webp), Spec(tif)), noErr);
    std::string info;
    if (pvtool::Vorhanden("/usr/bin/tiffinfo")) {
        ASSERT_TRUE(pvtool::Programm({"/usr/bin/tiffinfo", tif}, info));
        EXPECT_NE(info.find("Image Width: 40 Image Length: 30"), std::string::npos) << info;
        EXPECT_NE(info.find("Samples/Pixel: 4"), std::string::npos) << info;
        // Unassociated alpha means the colours are stored without being multiplied by it, which
        // lets them be compared directly with the source.
        EXPECT_NE(info.find("unassoc-alpha"), std::string::npos) << info;
    }
    const Bytes expected = Magick({source_, "-depth", "8", "rgba:-"});
    ASSERT_EQ(expected.size(), 40u * 30u * 4u);
    // Every step from the PNG to the TIFF is lossless, so no difference at all is allowed.
    EXPECT_EQ(LargestDifference(Magick({tif, "-depth", "8", "rgba:-"}), expected), 0);

    // An opaque source becomes RGB.
    const std::string opaque = Path("opaque.webp");
    const std::string flat = Path("flat.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, source_, "-background", "white", "-flatten", flat}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", "-lossless", flat, "-o", opaque}));
    const std::string tif2 = Path("opaque.tif");
    ASSERT_EQ(PrvConvertToTIFF(Spec(opaque), Spec(tif2)), noErr);
    EXPECT_EQ(LargestDifference(Magick({tif2, "-depth", "8", "rgb:-"}), Magick({flat, "-depth", "8", "rgb:-"})), 0);
    // info was filled only if tiffinfo was found above, so it serves as the sign that the tool is
    // there.
    if (!info.empty()) {
        ASSERT_TRUE(pvtool::Programm({"/usr/bin/tiffinfo", tif2}, info));
        // Three samples a pixel: no alpha channel is written when the source is opaque.
        EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
    }
}

TEST_F(ImageIOFiles, ConversionToOpenExrReadsBackWithinHalfPrecision) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    const std::string webp = Webp("pic.webp", {"-lossless", "-exact"});
    const std::string exr = Path("pic.exr");
    ASSERT_EQ(PrvConvertToOpenEXR(Spec(webp), Spec(exr)), noErr);
    if (pvtool::Vorhanden("/usr/bin/exrheader")) {
        std::string header;
        ASSERT_TRUE(pvtool::Programm({"/usr/bin/exrheader", exr}, header));
        // The corners of an OpenEXR window are both inside it, so (0 0) - (39 29) is 40 x 30.
        EXPECT_NE(header.find("(0 0) - (39 29)"), std::string::npos) << header;
        for (const char* channel : {"A, 16-bit floating-point", "B, 16-bit floating-point", "G, 16-bit floating-point",
                                    "R, 16-bit floating-point"})
            EXPECT_NE(header.find(channel), std::string::npos) << header;
    }
    const Bytes expected = Magick({source_, "-depth", "8", "rgba:-"});
    ASSERT_EQ(expected.size(), 40u * 30u * 4u);
    Imf::RgbaInputFile in(exr.c_str());
    const Imath::Box2i window = in.dataWindow();
    ASSERT_EQ(window.max.x - window.min.x + 1, 40);
    ASSERT_EQ(window.max.y - window.min.y + 1, 30);
    std::vector<Imf::Rgba> px(40 * 30);
    // The strides count pixels, not bytes: 1 to the next column and 40 to the next row.
    in.setFrameBuffer(px.data(), 1, 40);
    in.readPixels(0, 29);
    // Linear light decoded from sRGB, associated with the alpha.
    auto linear = [](double e) { return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4); };
    double worst = 0;
    for (std::size_t i = 0; i < px.size(); ++i) {
        const float got[4] = {px[i].r, px[i].g, px[i].b, px[i].a};
        // The TIFF keeps colours apart from alpha, but OpenEXR colours are multiplied by it: full
        // red at half coverage is expected as 0.5 and not as 1. The decoding to linear light comes
        // first and the multiplication after it.
        const double a = expected[i * 4 + 3] / 255.0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(got[c] - linear(expected[i * 4 + c] / 255.0) * a));
        worst = std::max(worst, std::abs(got[3] - a));
    }
    // Half floats just below 1 lie 1 / 2048, about 0.0005, apart, so the limit leaves room for a
    // few such steps.
    EXPECT_LT(worst, 0.002);
}

// A conversion that fails leaves an existing target as it was and nothing
// beside it.
TEST_F(ImageIOFiles, FailedConversionsLeaveTheTargetAlone) {
    const std::string target = Path("target.tif");
    const Bytes old{'o', 'l', 'd'};
    pvtool::Schreiben(target, old);
    const std::string junk = Path("junk.webp");
    // Sixteen bytes that begin like a WebP file and stop before any picture data, so the type can
    // be recognised but decoding fails.
    pvtool::Schreiben(junk, Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '});
    EXPECT_EQ(PrvConvertToTIFF(Spec(junk), Spec(target)), kPrvImageUndecodable);
    EXPECT_EQ(PrvConvertToOpenEXR(Spec(junk), Spec(target)), kPrvImageUndecodable);
    EXPECT_EQ(PrvConvertToTIFF(Spec(Path("missing.webp")), Spec(target)), fnfErr);
    // Checked after all three failures: the old contents are still there, byte for byte.
    EXPECT_EQ(pvtool::Lesen(target), old);
    // No temporary file may be left either; the three names are the ones this test and SetUp made.
    EXPECT_EQ(Others({"source.png", "target.tif", "junk.webp"}), std::vector<std::string>{});
}

}  // namespace

namespace {

// The resolutions files give, as exiftool writes and reads them (EXIF of
// WebP in inches and centimetres, EXIF of HEIF and of a JPEG XL made from
// the JPEG) and as the OpenEXR tools
// set them (xDensity and the pixel aspect ratio); 72 where a file gives
// none.
TEST_F(ImageIOFiles, ResolutionsComeFromTheFile) {
    for (const char* tool : {"/usr/bin/cwebp", "/usr/bin/exiftool", "/usr/bin/heif-enc", "/usr/bin/exrstdattr"})
        if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is missing";
    // A file and the horizontal and vertical resolution expected from it.
    struct Fall {
        std::string datei;
        SInt32 h, v;
    };
    std::vector<Fall> faelle;
    // Stays the first entry: further down, faelle[0] serves as the source without a resolution of
    // its own.
    faelle.push_back({Webp("plain.webp", {}), 72, 72});
    const std::string zoll = Webp("inch.webp", {});
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-XResolution=300",
                                    "-YResolution=150", "-ResolutionUnit=inches", zoll}));
    // The two values differ, so exchanging the horizontal and the vertical one would be noticed.
    faelle.push_back({zoll, 300, 150});
    const std::string zentimeter = Webp("cm.webp", {});
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-XResolution=118.11",
                                    "-YResolution=59.06", "-ResolutionUnit=cm", zentimeter}));
    // Per centimetre values are multiplied by 2.54 and cut off, not rounded: 118.11 gives 299.9994
    // and so 299, while 59.06 gives 150.01 and so 150.
    faelle.push_back({zentimeter, 299, 150});
    const std::string jpeg = Path("exif.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, source_, "-background", "white", "-flatten", jpeg}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-EXIF:XResolution=240",
                                    "-EXIF:YResolution=240", "-EXIF:ResolutionUnit=inches", jpeg}));
    const std::string heif = Path("exif.heic");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/heif-enc", "-q", "50", jpeg, "-o", heif}));
    std::string gelesen;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-s3", "-IFD0:XResolution", heif}, gelesen));
    // Makes sure that heif-enc carried the EXIF over before the import is judged by it.
    ASSERT_EQ(gelesen, "240\n");
    faelle.push_back({heif, 240, 240});
    // A WebP whose EXIF chunk starts with "Exif\0\0", as some writers put it.
    if (pvtool::Vorhanden("/usr/bin/webpmux")) {
        std::string tiff;
        ASSERT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-b", "-EXIF", jpeg}, tiff));
        // The extracted block starts directly with its TIFF header, here in big-endian order, so
        // the prefix added next is the only one.
        ASSERT_EQ(tiff.substr(0, 2), "MM");
        const std::string exif = Path("prefixed.exif");
        Bytes b = {'E', 'x', 'i', 'f', 0, 0};
        b.insert(b.end(), tiff.begin(), tiff.end());
        pvtool::Schreiben(exif, b);
        const std::string vorsatz = Path("prefixed.webp");
        // The block is put into the plain picture, which has no resolution, so 240 can come only
        // from the prefixed chunk.
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/webpmux", "-set", "exif", exif, faelle[0].datei, "-o", vorsatz}));
        faelle.push_back({vorsatz, 240, 240});
    }
    // cjxl keeps the JPEG's EXIF in a compressed box.
    if (pvtool::Vorhanden("/usr/bin/cjxl")) {
        const std::string jxl = Path("exif.jxl");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjxl", "--quiet", jpeg, jxl}));
        faelle.push_back({jxl, 240, 240});
    }
    const std::string exr = Path("plain.exr"), dichte = Path("density.exr");
    ASSERT_EQ(PrvConvertToOpenEXR(Spec(faelle[0].datei), Spec(exr)), noErr);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exrstdattr", "-xDensity", "300", "-pixelAspectRatio", "0.5", exr, dichte}));
    faelle.push_back({exr, 72, 72});
    // The vertical value is the horizontal density times the pixel aspect ratio: 300 * 0.5 = 150.
    faelle.push_back({dichte, 300, 150});
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        Import i(f.datei, true);
        ASSERT_EQ(i.err, noErr);
        EXPECT_EQ(i.hdpi, f.h);
        EXPECT_EQ(i.vdpi, f.v);
    }
}

}  // namespace

namespace {

// Every EXIF orientation of a WebP file turns its thumbnail as ImageMagick
// turns the JPEG it was made from (-auto-orient): four coloured quarters of
// 40 x 20 pixels, compared at each quarter's middle.
TEST_F(ImageIOFiles, ThumbnailsStandUprightInEveryOrientation) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp") || !pvtool::Vorhanden("/usr/bin/exiftool"))
        GTEST_SKIP() << "cwebp or exiftool is missing";
    const std::string jpeg = Path("quarters.jpg");
    // The upper row is red and blue, the lower one lime and white. With four different colours
    // each of the eight turns and mirrorings gives a different arrangement.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "(", "-size", "20x10", "xc:red", "-size", "20x10", "xc:blue",
                                    "+append", ")", "(", "-size", "20x10", "xc:lime", "-size", "20x10", "xc:white",
                                    "+append", ")", "-append", "-quality", "95", jpeg}));
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const std::string turned = Path("quarters" + std::to_string(o) + ".jpg");
        std::filesystem::copy_file(jpeg, turned, std::filesystem::copy_options::overwrite_existing);
        // "-n" makes exiftool take the orientation as a number instead of its description.
        ASSERT_TRUE(pvtool::Ausfuehren(
            {"/usr/bin/exiftool", "-q", "-overwrite_original", "-n", "-Orientation=" + std::to_string(o), turned}));
        const std::string webp = Path("quarters" + std::to_string(o) + ".webp");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", "-metadata", "exif", turned, "-o", webp}));
        // Orientations 5 to 8 exchange the sides, so 40 x 20 comes out as 20 x 40; 1 to 4 keep
        // them.
        const bool quer = o >= 5;
        const SInt32 w = quer ? 20 : 40, h = quer ? 40 : 20;
        const Bytes erwartet = Magick({turned, "-auto-orient", "-depth", "8", "rgb:-"});
        // Confirms that ImageMagick turned the reference the same way before its pixels are
        // indexed.
        ASSERT_EQ(erwartet.size(), std::size_t(w * h * 3));
        Import thumb(webp, false, 40);
        ASSERT_EQ(thumb.err, noErr);
        ASSERT_EQ(thumb.width, w);
        ASSERT_EQ(thumb.height, h);
        const Bytes rgb = thumb.Rgb();
        for (const auto& [fx, fy] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{1, 3}, std::pair{3, 3}}) {
            // The factors 1 and 3 pick the quarter points. For w = 40 and h = 20, the pair 1, 3 is
            // column 10 in row 15, which starts at byte (15 * 40 + 10) * 3 = 1,830.
            const std::size_t at = (std::size_t(fy * h / 4) * std::size_t(w) + std::size_t(fx * w / 4)) * 3;
            // The thumbnail has been through lossy coding twice, hence the wide limit. It still
            // tells the quarters apart, because any two of the four colours differ by about 255 in
            // at least one channel.
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(std::abs(int(rgb[at + k]) - int(erwartet[at + k])), 60) << fx << "," << fy << " " << k;
        }
    }
}

}  // namespace
