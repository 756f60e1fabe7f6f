// The readers of WebP, HEIF, JPEG XL and OpenEXR over the importer bridge: files made
// by the formats' own tools open with the pixels ImageMagick decodes from
// them, transparency is kept in the image's alpha channel (drawn over white
// it matches ImageMagick's flattening), and damaged or oversized files are
// refused with a message and no buffer.
#include "formats/imported/ImportedReaders.h"

#include <gtest/gtest.h>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfRgbaFile.h>
#include <ImfTiledOutputFile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

#include "imported_read.h"
#include "reader_messages.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::Message;
using pvtest::Messages;

using Reader = pvtest::ImportedFormat;
using Read = pvtest::ImportedRead;

// ImageMagick's decoding of the file, flattened over white, as 8-bit RGB.
Bytes MagickRgb(const std::string& file) {
    std::string out;
    if (!pvtool::Programm({pvtool::kConvert, file, "-background", "white", "-flatten", "-depth", "8", "rgb:-"}, out))
        return {};
    return Bytes(out.begin(), out.end());
}

int LargestDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return 1000;
    int d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

// A 40 x 30 picture with colour ramps and a half-transparent corner.
std::string MakePng(const pvtest::TempDir& dir) {
    const std::string png = dir.String() + "/source.png";
    EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "gradient:red-blue", "(", "-size", "40x30",
                                    "gradient:none-lime", "-rotate", "90", "-resize", "40x30!", ")", "-composite",
                                    "-alpha", "set", "-region", "10x8+0+0", "-channel", "A", "-evaluate", "set", "50%",
                                    "+region", "PNG32:" + png}));
    return png;
}

TEST(ImportedReaders, WebpFilesOpenWithImageMagicksPixels) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    pvtest::TempDir dir;
    const std::string png = MakePng(dir);
    struct Fall {
        const char* name;
        std::vector<std::string> options;
        int tolerance;
    };
    for (const Fall& f : {Fall{"lossless.webp", {"-lossless", "-exact"}, 1}, Fall{"lossy.webp", {"-q", "90"}, 2}}) {
        const std::string webp = dir.String() + "/" + f.name;
        std::vector<std::string> args{"/usr/bin/cwebp", "-quiet"};
        args.insert(args.end(), f.options.begin(), f.options.end());
        args.insert(args.end(), {png, "-o", webp});
        ASSERT_TRUE(pvtool::Ausfuehren(args)) << f.name;
        Messages m;
        Read r(pvtool::Lesen(webp), Reader::webp, f.name);
        ASSERT_TRUE(r.ok) << f.name << ": " << m.Text();
        EXPECT_EQ(r.bild->Bildbreite, 40);
        EXPECT_EQ(r.bild->Bildhoehe, 30);
        EXPECT_EQ(r.bild->Bildtiefe, 32);
        EXPECT_EQ(r.bild->Formatcode, FourCC("WEBP"));
        EXPECT_LE(LargestDifference(r.Rgb(), MagickRgb(webp)), f.tolerance) << f.name;
        EXPECT_TRUE(m.Text().empty()) << m.Text();
    }
}

TEST(ImportedReaders, HeifFilesOpenWithImageMagicksPixels) {
    if (!pvtool::Vorhanden("/usr/bin/heif-enc")) GTEST_SKIP() << "heif-enc is missing";
    pvtest::TempDir dir;
    const std::string png = MakePng(dir);
    const std::string opaque = dir.String() + "/opaque.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, png, "-background", "white", "-flatten", opaque}));
    Messages m;
    {
        // ImageMagick hands HEIF pixels on as YCbCr and drops their alpha:
        // it judges an opaque file, in sRGB.
        const std::string heic = dir.String() + "/opaque.heic";
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/heif-enc", "-q", "90", opaque, "-o", heic}));
        Read r(pvtool::Lesen(heic), Reader::heif, "opaque.heic");
        ASSERT_TRUE(r.ok) << m.Text();
        EXPECT_EQ(r.bild->Bildbreite, 40);
        EXPECT_EQ(r.bild->Bildhoehe, 30);
        EXPECT_EQ(r.bild->Formatcode, FourCC("heic"));
        std::string out;
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, heic, "-colorspace", "sRGB", "-depth", "8", "rgb:-"}, out));
        EXPECT_LE(LargestDifference(r.Rgb(), Bytes(out.begin(), out.end())), 3);
        // The WebP reader does not take it, and says nothing.
        Read other(pvtool::Lesen(heic), Reader::webp);
        EXPECT_FALSE(other.ok);
    }
    {
        // The half-transparent corner comes out over white, near the
        // source's own pixels there.
        const std::string heic = dir.String() + "/alpha.heic";
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/heif-enc", "-q", "95", png, "-o", heic}));
        Read r(pvtool::Lesen(heic), Reader::heif, "alpha.heic");
        ASSERT_TRUE(r.ok) << m.Text();
        std::string out;
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, opaque, "-depth", "8", "rgb:-"}, out));
        const Bytes rgb = r.Rgb();
        for (const std::size_t pixel : {std::size_t(0), std::size_t(5 * 40 + 5)})
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(rgb[pixel * 3 + c], UInt8(out[pixel * 3 + c]), 12) << pixel << "/" << c;
    }
    EXPECT_TRUE(m.Text().empty()) << m.Text();
}

// ImageMagick here reads no JPEG XL: the format's own decoder writes PNG.
TEST(ImportedReaders, JpegXlFilesOpenWithTheReferenceDecodersPixels) {
    if (!pvtool::Vorhanden("/usr/bin/cjxl") || !pvtool::Vorhanden("/usr/bin/djxl")) GTEST_SKIP() << "cjxl is missing";
    pvtest::TempDir dir;
    const std::string png = MakePng(dir);
    struct Fall {
        const char* name;
        std::vector<std::string> options;
    };
    for (const Fall& f : {Fall{"lossless.jxl", {"-d", "0"}}, Fall{"lossy.jxl", {"-d", "1"}},
                          Fall{"container.jxl", {"-d", "0", "--container=1"}}}) {
        const std::string jxl = dir.String() + "/" + f.name;
        std::vector<std::string> args{"/usr/bin/cjxl", png, jxl, "--quiet"};
        args.insert(args.end(), f.options.begin(), f.options.end());
        ASSERT_TRUE(pvtool::Ausfuehren(args)) << f.name;
        const std::string back = jxl + ".png";
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/djxl", jxl, back, "--quiet"})) << f.name;
        Messages m;
        Read r(pvtool::Lesen(jxl), Reader::jxl, f.name);
        ASSERT_TRUE(r.ok) << f.name << ": " << m.Text();
        EXPECT_EQ(r.bild->Bildbreite, 40);
        EXPECT_EQ(r.bild->Bildhoehe, 30);
        EXPECT_EQ(r.bild->Formatcode, FourCC("JXL "));
        EXPECT_LE(LargestDifference(r.Rgb(), MagickRgb(back)), 1) << f.name;
        EXPECT_TRUE(m.Text().empty()) << m.Text();
    }
}

// An OpenEXR file written with the library: a ramp of linear values, the
// left half opaque and the right half transparent.
Bytes MakeExr(const pvtest::TempDir& dir, int width, int height) {
    const std::string exr = dir.String() + "/ramp.exr";
    std::vector<Imf::Rgba> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Imf::Rgba& p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            p.r = float(x) / float(width - 1);
            p.g = float(y) / float(height - 1);
            p.b = 0.25f;
            p.a = x < width / 2 ? 1.0f : 0.0f;
        }
    Imf::RgbaOutputFile out(exr.c_str(), width, height, Imf::WRITE_RGBA);
    out.setFrameBuffer(pixels.data(), 1, std::size_t(width));
    out.writePixels(height);
    return pvtool::Lesen(exr);
}

// The linear values come out as the display shows them, in sRGB; the
// transparent half keeps its colour with alpha 0 in the image's channel.
TEST(ImportedReaders, OpenExrFilesOpenInSrgbWithTheirAlpha) {
    pvtest::TempDir dir;
    const int w = 16, h = 9;
    const Bytes exr = MakeExr(dir, w, h);
    Messages m;
    Read r(exr, Reader::exr, "ramp.exr");
    ASSERT_TRUE(r.ok) << m.Text();
    ASSERT_EQ(r.bild->Bildbreite, w);
    ASSERT_EQ(r.bild->Bildhoehe, h);
    ASSERT_NE(r.bild->Alphagworld, nullptr);
    auto srgb = [](double v) { return 255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055); };
    pv::bridges::GWorldLock lock(r.bild->Bildgworld), alphaLock(r.bild->Alphagworld);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(r.bild->Bildgworld)) +
                             std::size_t(y) * std::size_t(PrvGetRowBytes(r.bild->Bildgworld)) + std::size_t(x) * 4;
            EXPECT_NEAR(p[1], srgb(double(x) / (w - 1)), 1.0) << x << "," << y;
            EXPECT_NEAR(p[2], srgb(double(y) / (h - 1)), 1.0) << x << "," << y;
            EXPECT_NEAR(p[3], srgb(0.25), 1.0);
            const UInt8 transparency = reinterpret_cast<const UInt8*>(
                PrvGetBaseAddr(r.bild->Alphagworld))[std::size_t(y) * std::size_t(PrvGetRowBytes(r.bild->Alphagworld)) + std::size_t(x)];
            EXPECT_EQ(transparency, x < w / 2 ? 0 : 255) << x << "," << y;
        }
    EXPECT_TRUE(m.Text().empty()) << m.Text();
}

// Every cut of a file is refused with the damage message and no buffer (or
// read whole, for cuts that only lose trailing bytes the format ignores);
// cuts that lose the signature are not taken and say nothing.
TEST(ImportedReaders, TruncatedFilesAreRefusedWithAMessage) {
    pvtest::TempDir dir;
    const std::string png = MakePng(dir);
    struct Fall {
        Reader reader;
        std::string file;
    };
    std::vector<Fall> faelle{{Reader::exr, dir.String() + "/ramp.exr"}};
    MakeExr(dir, 16, 9);
    if (pvtool::Vorhanden("/usr/bin/cwebp")) {
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", png, "-o", dir.String() + "/pic.webp"}));
        faelle.push_back({Reader::webp, dir.String() + "/pic.webp"});
    }
    if (pvtool::Vorhanden("/usr/bin/cjxl")) {
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjxl", png, dir.String() + "/pic.jxl", "--quiet"}));
        faelle.push_back({Reader::jxl, dir.String() + "/pic.jxl"});
    }
    if (pvtool::Vorhanden("/usr/bin/heif-enc")) {
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/heif-enc", png, "-o", dir.String() + "/pic.heic"}));
        faelle.push_back({Reader::heif, dir.String() + "/pic.heic"});
    }
    for (const Fall& f : faelle) {
        const Bytes whole = pvtool::Lesen(f.file);
        ASSERT_GT(whole.size(), 64u);
        for (const std::size_t keep : {std::size_t(12), whole.size() / 3, whole.size() / 2, whole.size() - 20}) {
            Messages m;
            Read r(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(keep)), f.reader, "cut");
            EXPECT_FALSE(r.ok) << f.file << " cut to " << keep;
            EXPECT_EQ(r.bild->Bildgworld, nullptr);
            EXPECT_EQ(m.Text(), Message(601, "cut")) << f.file << " cut to " << keep;
        }
    }
}

TEST(ImportedReaders, SizesBeyondTheLimitsAreRefusedBeforeDecoding) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    pvtest::TempDir dir;
    const std::string png = MakePng(dir);
    const std::string webp = dir.String() + "/pic.webp";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", png, "-o", webp}));
    const SInt64 before = pv::graphics::SetMaxImagePixels(40 * 30 - 1);
    GWorldPtr gw = nullptr;
    SInt16 depth = 0;
    SInt32 width = 0, height = 0;
    const Bytes file = pvtool::Lesen(webp);
    EXPECT_EQ(PrvImportImageData(file.data(), file.size(), &gw, &depth, &width, &height), memFullErr);
    EXPECT_EQ(gw, nullptr);
    EXPECT_EQ(width, 0);
    pv::graphics::SetMaxImagePixels(before);
    EXPECT_EQ(PrvImportImageData(file.data(), file.size(), &gw, &depth, &width, &height), noErr);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(depth, 32);
    PrvDisposeGWorld(&gw);
    EXPECT_EQ(PrvGetImageDataSize(file.data(), file.size(), &width, &height), noErr);
    EXPECT_EQ(height, 30);
    const char junk[] = "RIFF\0\0\0\0WEBPjunk";
    EXPECT_EQ(PrvImportImageData(junk, sizeof junk, &gw, &depth, &width, &height), kPrvImageUndecodable);
    EXPECT_EQ(PrvGetImageDataSize(junk, sizeof junk, &width, &height), kPrvImageUndecodable);
    EXPECT_EQ(width, 0);
}


// The data window of the `part`-th header (0 for a single-part file) set to
// the given corners, in place.
void SetExrWindow(Bytes& file, int part, SInt32 minX, SInt32 minY, SInt32 maxX, SInt32 maxY) {
    static const char kName[] = "dataWindow\0box2i\0";
    auto at = file.begin();
    for (int n = 0; n <= part; ++n) {
        if (n > 0) ++at;
        at = std::search(at, file.end(), kName, kName + sizeof kName - 1);
        ASSERT_NE(at, file.end()) << "no window in part " << part;
    }
    std::size_t p = std::size_t(at - file.begin()) + sizeof kName - 1 + 4;  // past the value's size
    for (const SInt32 v : {minX, minY, maxX, maxY})
        for (int b = 0; b < 4; ++b) file[p++] = UInt8(UInt32(v) >> (8 * b));
}

// The library sizes its line buffers and offset tables from a file's data
// windows as it opens the file, before its size can be asked: a window
// past the limits, in the part shown or in any other, makes the file too
// large before the library sees it, however few bytes it has. The size
// query still tells the shown part's size.
TEST(ImportedReaders, OpenExrWindowsBeyondTheLimitsAreRefusedBeforeTheLibraryOpensThem) {
    if (!pvtool::Vorhanden("/usr/bin/exrmultipart")) GTEST_SKIP() << "exrmultipart is missing";
    pvtest::TempDir dir;
    const Bytes single = MakeExr(dir, 16, 9);
    const std::string parts = dir.String() + "/parts.exr";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exrmultipart", "-combine", "-i", dir.String() + "/ramp.exr",
                                    dir.String() + "/ramp.exr", "-o", parts}));
    const SInt32 kWide = SInt32(1) << 29;  // the library's own check takes up to 2^30
    struct Fall {
        const char* name;
        bool multipart;
        int part;
        SInt32 maxX, maxY;
        SInt32 width, height;  // what the size query tells
    };
    for (const Fall& f : {Fall{"wide", false, 0, kWide, 8, kWide + 1, 9},
                          Fall{"tall", false, 0, 15, kWide, 16, kWide + 1},
                          Fall{"one line past the side", false, 0, kPrvMaxGWorldSide, 0, kPrvMaxGWorldSide + 1, 1},
                          Fall{"wide second part", true, 1, kWide, 8, 16, 9},
                          Fall{"tall second part", true, 1, 15, kWide, 16, 9}}) {
        SCOPED_TRACE(f.name);
        Bytes file = f.multipart ? pvtool::Lesen(parts) : single;
        SetExrWindow(file, f.part, 0, 0, f.maxX, f.maxY);
        GWorldPtr gw = nullptr;
        SInt16 depth = 0;
        SInt32 width = -1, height = -1;
        EXPECT_EQ(PrvImportImageData(file.data(), file.size(), &gw, &depth, &width, &height), memFullErr);
        EXPECT_EQ(gw, nullptr);
        EXPECT_EQ(PrvGetImageDataSize(file.data(), file.size(), &width, &height), noErr);
        EXPECT_EQ(width, f.width);
        EXPECT_EQ(height, f.height);
        Messages m;
        Read r(file, Reader::exr, "big");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.bild->Bildgworld, nullptr);
        EXPECT_FALSE(m.Text().empty());
        EXPECT_NE(m.Text(), Message(601, "big"));  // not called damaged
    }
    // Windows within the limits still open, in either part.
    for (const bool multipart : {false, true}) {
        Bytes file = multipart ? pvtool::Lesen(parts) : single;
        SetExrWindow(file, multipart ? 1 : 0, 0, 0, 15, 8);
        Messages m;
        Read r(file, Reader::exr, "fits");
        EXPECT_TRUE(r.ok) << m.Text();
        EXPECT_EQ(r.bild->Bildbreite, 16);
    }
}

// An OpenEXR file of `width` x `height` pixels, all zero, with `channels`
// channels (R, G, B, A, then layers; `type` for all), scan lines or tiles
// of `tileWidth` x `tileHeight` (0: scan lines) in `levels`.
Bytes MakeExrChannels(const pvtest::TempDir& dir, int width, int height, int channels, Imf::PixelType type,
                      Imf::Compression compression, int tileWidth = 0, int tileHeight = 0,
                      Imf::LevelMode levels = Imf::ONE_LEVEL) {
    const std::string exr = dir.String() + "/layers.exr";
    Imf::Header header(width, height);
    header.compression() = compression;
    static const char* const kRgba[] = {"R", "G", "B", "A"};
    for (int c = 0; c < channels; ++c)
        header.channels().insert(c < 4 ? std::string(kRgba[c]) : "layer" + std::to_string(c) + ".Y",
                                 Imf::Channel(type));
    if (tileWidth == 0) {
        Imf::OutputFile out(exr.c_str(), header);
        out.setFrameBuffer(Imf::FrameBuffer());  // every channel zero
        out.writePixels(height);
    } else {
        header.setTileDescription(Imf::TileDescription(tileWidth, tileHeight, levels));
        Imf::TiledOutputFile out(exr.c_str(), header);
        out.setFrameBuffer(Imf::FrameBuffer());
        for (int ly = 0; ly < out.numYLevels(); ++ly)
            for (int lx = 0; lx < out.numXLevels(); ++lx) {
                if (levels != Imf::RIPMAP_LEVELS && lx != ly) continue;
                out.writeTiles(0, out.numXTiles(lx) - 1, 0, out.numYTiles(ly) - 1, lx, ly);
            }
    }
    return pvtool::Lesen(exr);
}

// Besides its window, a part's channels and tiles size what the library
// allocates as it opens the file: two blocks of scan lines (or tiles) with
// their compressors, growing with the channels, and the offset table of
// every tile over all levels. A few hundred bytes stating hundreds of
// channels over the widest side, or tiny tiles over a large window, are
// refused before the library sees them, and at once (the library would
// allocate gigabytes, which the sanitizer tree takes seconds to clear):
// blocks past the memory make the file too large, a table that cannot fit
// in the file makes it damaged, a real table past the memory too large.
// Files with tens of channels a few thousand pixels across, or tiny tiles
// over a small image, still open.
TEST(ImportedReaders, OpenExrChannelsAndTilesBeyondTheLimitsAreRefusedBeforeTheLibraryOpensThem) {
    pvtest::TempDir dir;
    enum class Expect { opens, tooLarge, damaged };
    struct Fall {
        const char* name;
        int width, height, channels;
        Imf::PixelType type;
        Imf::Compression compression;
        int tileWidth, tileHeight;
        Imf::LevelMode levels;
        SInt32 maxX, maxY;   // the window stated instead, -1: as written
        SInt64 ceiling;      // pixel ceiling to set, 0: as it is
        Expect expect;
    };
    const SInt32 side = kPrvMaxGWorldSide - 1;
    for (const Fall& f : {
             Fall{"400 channels across the widest side", 16, 9, 400, Imf::FLOAT, Imf::ZIP_COMPRESSION, 0, 0,
                  Imf::ONE_LEVEL, side, 0, 0, Expect::tooLarge},
             Fall{"600 channels, uncompressed", 16, 9, 600, Imf::FLOAT, Imf::NO_COMPRESSION, 0, 0, Imf::ONE_LEVEL,
                  side, 0, 0, Expect::tooLarge},
             Fall{"40 channels in 256-line blocks", 16, 9, 40, Imf::HALF, Imf::DWAB_COMPRESSION, 0, 0,
                  Imf::ONE_LEVEL, side, 0, 0, Expect::tooLarge},
             Fall{"300 channels in a tiled part", 16, 9, 300, Imf::FLOAT, Imf::ZIP_COMPRESSION, 4096, 16,
                  Imf::ONE_LEVEL, side, 0, 0, Expect::tooLarge},
             Fall{"1 by 1 tiles over the largest window", 16, 9, 4, Imf::HALF, Imf::ZIP_COMPRESSION, 1, 1,
                  Imf::ONE_LEVEL, side, 2071, 0, Expect::damaged},
             Fall{"1 by 1 tiles, mipmapped", 16, 9, 4, Imf::HALF, Imf::ZIP_COMPRESSION, 1, 1, Imf::MIPMAP_LEVELS,
                  8191, 8191, 0, Expect::damaged},
             Fall{"2 by 2 tiles, ripmapped", 16, 9, 4, Imf::HALF, Imf::ZIP_COMPRESSION, 2, 2, Imf::RIPMAP_LEVELS,
                  4095, 4095, 0, Expect::damaged},
             Fall{"a real table past the memory", 32, 16, 4, Imf::HALF, Imf::ZIP_COMPRESSION, 1, 1,
                  Imf::ONE_LEVEL, -1, -1, 1 << 16, Expect::tooLarge},
             Fall{"tens of channels a few thousand pixels across", 3000, 4, 40, Imf::HALF, Imf::PIZ_COMPRESSION, 0,
                  0, Imf::ONE_LEVEL, -1, -1, 0, Expect::opens},
             Fall{"tens of channels in 256-line blocks", 3000, 4, 40, Imf::HALF, Imf::DWAB_COMPRESSION, 0, 0,
                  Imf::ONE_LEVEL, -1, -1, 0, Expect::opens},
             Fall{"tens of channels in tiles", 3000, 4, 40, Imf::FLOAT, Imf::ZIP_COMPRESSION, 64, 64,
                  Imf::ONE_LEVEL, -1, -1, 0, Expect::opens},
             Fall{"1 by 1 tiles over a small image", 32, 16, 4, Imf::HALF, Imf::ZIP_COMPRESSION, 1, 1,
                  Imf::ONE_LEVEL, -1, -1, 0, Expect::opens},
             Fall{"1 by 1 tiles, mipmapped, over a small image", 32, 16, 4, Imf::HALF, Imf::ZIP_COMPRESSION, 1, 1,
                  Imf::MIPMAP_LEVELS, -1, -1, 0, Expect::opens}}) {
        SCOPED_TRACE(f.name);
        Bytes file = MakeExrChannels(dir, f.width, f.height, f.channels, f.type, f.compression, f.tileWidth,
                                     f.tileHeight, f.levels);
        if (f.maxX >= 0) SetExrWindow(file, 0, 0, 0, f.maxX, f.maxY);
        const SInt32 width = f.maxX >= 0 ? f.maxX + 1 : f.width;
        const SInt64 old = f.ceiling ? pv::graphics::SetMaxImagePixels(f.ceiling) : -1;
        const auto start = std::chrono::steady_clock::now();
        GWorldPtr gw = nullptr;
        SInt16 depth = 0;
        SInt32 w = -1, h = -1;
        const OSErr imported = PrvImportImageData(file.data(), file.size(), &gw, &depth, &w, &h);
        const auto took = std::chrono::steady_clock::now() - start;
        const OSErr sized = PrvGetImageDataSize(file.data(), file.size(), &w, &h);
        Messages m;
        bool ok = false;
        {
            Read r(file, Reader::exr, "layers");
            ok = r.ok;
            if (ok) EXPECT_EQ(r.bild->Bildbreite, width);
        }
        if (old >= 0) pv::graphics::SetMaxImagePixels(old);
        if (gw) PrvDisposeGWorld(&gw);
        switch (f.expect) {
            case Expect::opens:
                EXPECT_EQ(imported, noErr);
                EXPECT_TRUE(ok) << m.Text();
                break;
            case Expect::tooLarge:
                EXPECT_EQ(imported, memFullErr);
                EXPECT_EQ(sized, noErr);  // the size is still told
                EXPECT_EQ(w, width);
                EXPECT_FALSE(ok);
                EXPECT_FALSE(m.Text().empty());
                EXPECT_NE(m.Text(), Message(601, "layers"));
                break;
            case Expect::damaged:
                EXPECT_NE(imported, noErr);
                EXPECT_NE(imported, memFullErr);
                EXPECT_NE(sized, noErr);
                EXPECT_FALSE(ok);
                EXPECT_EQ(m.Text(), Message(601, "layers"));
                break;
        }
        if (f.expect != Expect::opens)
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500) << "not refused at once";
    }
}

}  // namespace

