// The PNG and JPEG decoders against ImageMagick, their refusal of damaged and
// oversized data, the Core Graphics image, and scaled drawing into a port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/ImageFiles.h"
#include "platform/graphics/image_test_support.h"
#include "support/test_paths.h"

using namespace pv::graphics;
using pvgraf::FixturePath;

namespace {

struct Decoded {
    OSErr err = noErr;
    GWorldPtr world = nullptr;
    ~Decoded() {
        if (world) DisposeGWorld(world);
    }
};

void DecodeFile(const std::string& path, Decoded& d) { d.err = DecodeImage(pvgraf::ReadBytes(path), &d.world); }

// Compares the world's pixels with ImageMagick's reading of the file. With
// `premultiplied` the colours are compared after multiplying by alpha (a
// colour under alpha 0 has no value to compare).
void ExpectMatchesConvert(const std::string& name, int tolerance, bool premultiplied,
                          const std::vector<std::string>& options) {
    SCOPED_TRACE(name);
    Decoded d;
    DecodeFile(FixturePath(name), d);
    ASSERT_EQ(d.err, noErr);
    ASSERT_NE(d.world, nullptr);
    Rect bounds;
    GetPortBounds(d.world, &bounds);
    const int width = bounds.right, height = bounds.bottom;
    const std::vector<UInt8> expected = pvgraf::ConvertToRGBA(FixturePath(name), options);
    ASSERT_EQ(expected.size(), std::size_t(width * height * 4));
    int worst = 0;
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            const UInt32 p = pvgraf::PortPixel(d.world, h, v);
            const UInt8* e = &expected[std::size_t(v * width + h) * 4];
            const int alpha = int(p >> 24);
            worst = std::max(worst, std::abs(alpha - e[3]));
            for (int c = 0; c < 3; ++c) {
                int got = int((p >> (16 - 8 * c)) & 0xFF), want = e[c];
                if (premultiplied) {
                    got = got * alpha / 255;
                    want = want * e[3] / 255;
                }
                worst = std::max(worst, std::abs(got - want));
            }
        }
    EXPECT_LE(worst, tolerance);
}

}  // namespace

TEST(ImageFiles, DecodedPixelsMatchImageMagick) {
    struct Case {
        const char* file;
        int tolerance;
        bool premultiplied;
    };
    // 16-bit samples are cut to 8 bits by the decoder and rounded by
    // ImageMagick; JPEG uses the same integer transform on both sides.
    const Case cases[] = {
        {"rgb8.png", 0, false},        {"rgba8.png", 1, true},        {"gray8.png", 0, false},
        {"palette.png", 0, true},      {"interlaced.png", 0, false},  {"rgb16.png", 1, false},
        {"quadrants.png", 0, false},   {"photo.jpg", 1, false},       {"gray.jpg", 1, false},
        {"progressive.jpg", 1, false},
    };
    for (const Case& c : cases)
        ExpectMatchesConvert(c.file, c.tolerance, c.premultiplied, {"-define", "jpeg:dct-method=islow"});
}

TEST(ImageFiles, CmykJpegBecomesRgb) {
    // ImageMagick turns CMYK into RGB by the same uncalibrated formula.
    ExpectMatchesConvert("cmyk.jpg", 2, false, {"-define", "jpeg:dct-method=islow", "-colorspace", "sRGB"});
}

TEST(ImageFiles, SizesAndRecognition) {
    const std::vector<UInt8> png = pvgraf::ReadBytes(FixturePath("rgb8.png"));
    const std::vector<UInt8> jpeg = pvgraf::ReadBytes(FixturePath("photo.jpg"));
    EXPECT_TRUE(LooksLikePNG(png));
    EXPECT_FALSE(LooksLikePNG(jpeg));
    EXPECT_TRUE(LooksLikeJPEG(jpeg));
    EXPECT_FALSE(LooksLikeJPEG(png));
    SInt32 w = 0, h = 0;
    EXPECT_EQ(ReadPNGSize(png, &w, &h), noErr);
    EXPECT_EQ(w, 17);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(ReadPNGSize(std::span(png).first(20), &w, &h), eofErr);
    EXPECT_EQ(w, 0);

    // Each decoder takes only its own format; DecodeImage picks by content.
    GWorldPtr world = reinterpret_cast<GWorldPtr>(1);
    EXPECT_EQ(DecodePNG(jpeg, &world), codecBadDataErr);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(DecodeJPEG(png, &world), codecBadDataErr);
    EXPECT_EQ(DecodeImage(std::vector<UInt8>{'G', 'I', 'F', '8', '9', 'a'}, &world), codecBadDataErr);
    EXPECT_EQ(DecodeImage({}, &world), paramErr);
    EXPECT_EQ(DecodePNG(png, nullptr), paramErr);
}

TEST(ImageFiles, DamagedAndTruncatedDataFailCleanly) {
    struct Case {
        const char* file;
        std::size_t keep;  // bytes kept from the start
        OSErr expected;
    };
    const Case cases[] = {
        {"rgb8.png", 8, eofErr},       // the signature alone
        {"rgb8.png", 30, eofErr},      // inside the header chunk
        {"rgb8.png", 200, eofErr},     // inside the image data
        {"interlaced.png", 600, eofErr},
        {"photo.jpg", 2, codecBadDataErr},  // too short to recognise
        {"photo.jpg", 100, eofErr},    // inside the tables
        {"photo.jpg", 380, eofErr},    // inside the scan
        {"progressive.jpg", 400, eofErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(c.keep));
        std::vector<UInt8> bytes = pvgraf::ReadBytes(FixturePath(c.file));
        ASSERT_LT(c.keep, bytes.size());
        bytes.resize(c.keep);
        GWorldPtr world = nullptr;
        EXPECT_EQ(DecodeImage(bytes, &world), c.expected);
        EXPECT_EQ(world, nullptr);
    }

    // A PNG whose header announces an impossible size, and one with a broken
    // chunk checksum; a JPEG whose frame header is overwritten.
    std::vector<UInt8> png = pvgraf::ReadBytes(FixturePath("rgb8.png"));
    std::vector<UInt8> zeroWidth = png;
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    GWorldPtr world = nullptr;
    EXPECT_EQ(DecodePNG(zeroWidth, &world), codecBadDataErr);
    std::vector<UInt8> badCrc = png;
    badCrc[29] ^= 0xFF;
    EXPECT_NE(DecodePNG(badCrc, &world), noErr);
    EXPECT_EQ(world, nullptr);
    std::vector<UInt8> jpeg = pvgraf::ReadBytes(FixturePath("photo.jpg"));
    // 12-bit samples: a variant this build does not decode.
    std::vector<UInt8> twelveBit = jpeg;
    for (std::size_t i = 0; i + 4 < twelveBit.size(); ++i)
        if (twelveBit[i] == 0xFF && twelveBit[i + 1] == 0xC0) {
            twelveBit[i + 4] = 12;
            break;
        }
    EXPECT_EQ(DecodeJPEG(twelveBit, &world), codecUnimpErr);
    EXPECT_EQ(world, nullptr);
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            for (std::size_t k = i + 2; k < i + 12 && k < jpeg.size(); ++k) jpeg[k] = 0xEE;
            break;
        }
    EXPECT_NE(DecodeJPEG(jpeg, &world), noErr);
    EXPECT_EQ(world, nullptr);
}

TEST(ImageFiles, FlippedBytesNeverCrash) {
    // Every decoder path on many variants of damage; only a clean status or
    // an image may come out (the sanitizer build checks the memory side).
    for (const char* name : {"rgb8.png", "palette.png", "interlaced.png", "photo.jpg", "progressive.jpg", "cmyk.jpg"}) {
        const std::vector<UInt8> good = pvgraf::ReadBytes(FixturePath(name));
        unsigned seed = 12345;
        for (int round = 0; round < 60; ++round) {
            std::vector<UInt8> bytes = good;
            for (int k = 0; k < 1 + round % 4; ++k) {
                seed = seed * 1103515245u + 12345u;
                bytes[std::size_t(seed >> 8) % bytes.size()] ^= UInt8(seed >> 16 | 1);
            }
            GWorldPtr world = nullptr;
            const OSErr err = DecodeImage(bytes, &world);
            if (err == noErr) {
                ASSERT_NE(world, nullptr);
                DisposeGWorld(world);
            } else {
                EXPECT_EQ(world, nullptr);
            }
        }
    }
}

TEST(ImageFiles, PixelCeilingRefusesBeforeDecoding) {
    const SInt64 old = SetMaxImagePixels(17 * 13 - 1);
    GWorldPtr world = nullptr;
    EXPECT_EQ(DecodePNG(pvgraf::ReadBytes(FixturePath("rgb8.png")), &world), memFullErr);
    EXPECT_EQ(DecodeJPEG(pvgraf::ReadBytes(FixturePath("photo.jpg")), &world), memFullErr);
    EXPECT_EQ(world, nullptr);
    SetMaxImagePixels(17 * 13);
    EXPECT_EQ(DecodePNG(pvgraf::ReadBytes(FixturePath("rgb8.png")), &world), noErr);
    DisposeGWorld(world);
    SetMaxImagePixels(old);
    EXPECT_EQ(old, 0) << "by default the ceiling follows the machine";
}

// Without a fixed ceiling an image may have as many pixels as the memory the
// process can still have holds bytes (and its sides allow); a fixed ceiling
// replaces that until 0 lets the ceiling follow the machine again.
TEST(ImageFiles, PixelCeilingFollowsTheMemoryTheProcessCanHave) {
    ASSERT_EQ(SetMaxImagePixels(0), 0);
    const SInt64 following = MaxImagePixels();
    EXPECT_GT(following, 0);
    EXPECT_LE(following, SInt64(kMaxImageSide) * kMaxImageSide);
    EXPECT_EQ(SetMaxImagePixels(1000), 0);
    EXPECT_EQ(MaxImagePixels(), 1000);
    EXPECT_EQ(SetMaxImagePixels(0), 1000);
    EXPECT_GT(MaxImagePixels(), 1000);
}

TEST(ImageFiles, ReadWholeFileStatuses) {
    std::vector<UInt8> bytes;
    EXPECT_EQ(ReadWholeFile(FixturePath("rgb8.png").c_str(), bytes), noErr);
    EXPECT_EQ(bytes, pvgraf::ReadBytes(FixturePath("rgb8.png")));
    EXPECT_EQ(ReadWholeFile("/nonexistent/x.png", bytes), fnfErr);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(PV_FIXTURES_DIR, bytes), ioErr);  // a folder
    EXPECT_EQ(ReadWholeFile(FixturePath("rgb8.png").c_str(), bytes, 10), memFullErr);
    EXPECT_EQ(ReadWholeFile(nullptr, bytes), paramErr);
}

TEST(ImageFiles, ImagesFromWorldsAndData) {
    OSErr status = 1;
    CGImageRef image = CreateImageFromData(pvgraf::ReadBytes(FixturePath("rgba8.png")), &status);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(CGImageGetWidth(image), 17u);
    EXPECT_EQ(CGImageGetHeight(image), 13u);
    EXPECT_EQ(CGImageRetain(image), image);
    EXPECT_EQ(image->references, 2);
    CGImageRelease(image);
    EXPECT_EQ(image->references, 1);
    // The alpha of the last row: the gradient ends at black, fully transparent.
    EXPECT_EQ(image->pixels[std::size_t(12 * 17) * 4], 0);
    EXPECT_EQ(image->pixels[0], 255);
    CGImageRelease(image);
    EXPECT_EQ(CreateImageFromData({}, &status), nullptr);
    EXPECT_EQ(status, paramErr);
    EXPECT_EQ(CGImageGetWidth(nullptr), 0u);

    // QuickDraw leaves alpha 0 when it draws: useAlpha false makes it opaque;
    // an 8-bit world is converted.
    pvgraf::ScopedWorld world(3, 2, 0x336699);
    CGImageRef opaque = CreateImageFromGWorld(world.get(), false);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(std::vector<UInt8>(opaque->pixels.begin(), opaque->pixels.begin() + 4),
              (std::vector<UInt8>{0xFF, 0x33, 0x66, 0x99}));
    CGImageRelease(opaque);
    GWorldPtr indexed = nullptr;
    const Rect r{0, 0, 2, 2};
    ASSERT_EQ(NewGWorld(&indexed, 8, &r, nullptr, nullptr, 0), noErr);  // zeroed: index 0, white
    CGImageRef converted = CreateImageFromGWorld(indexed, true);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(std::vector<UInt8>(converted->pixels.begin(), converted->pixels.begin() + 4),
              (std::vector<UInt8>{0xFF, 0xFF, 0xFF, 0xFF}));
    CGImageRelease(converted);
    DisposeGWorld(indexed);
}

TEST(ImageFiles, DrawingScalesCompositesAndClips) {
    CGImageRef quadrants = CreateImageFromData(pvgraf::ReadBytes(FixturePath("quadrants.png")));
    ASSERT_NE(quadrants, nullptr);
    // A 2 x 1 image: opaque red, then red at half opacity.
    auto* halfRed = new CGImage;
    halfRed->width = 2;
    halfRed->height = 1;
    halfRed->pixels = {0xFF, 0xFF, 0, 0, 0x80, 0xFF, 0, 0};

    {  // 4 x 4 scaled to 40 x 40 at (10, 10): the middle of each quadrant is pure.
        pvgraf::ScopedWorld port(60, 60, 0x808080);
        EXPECT_EQ(DrawImageInPort(quadrants, port.get(), Rect{10, 10, 50, 50}, nullptr), noErr);
        EXPECT_EQ(port.rgb(20, 20), 0xFF0000u);
        EXPECT_EQ(port.rgb(40, 20), 0x00FF00u);
        EXPECT_EQ(port.rgb(20, 40), 0x0000FFu);
        EXPECT_EQ(port.rgb(40, 40), 0xFFFFFFu);
        EXPECT_EQ(port.rgb(9, 9), 0x808080u);  // outside untouched
        EXPECT_EQ(port.rgb(50, 50), 0x808080u);
        // The alpha bytes of the port stay as they were.
        EXPECT_EQ(pvgraf::PortPixel(port.get(), 20, 20) >> 24, 0u);
    }
    {  // Edges given swapped draw the same; a clip keeps the rest untouched.
        pvgraf::ScopedWorld normal(60, 60, 0x808080), swapped(60, 60, 0x808080), clipped(60, 60, 0x808080);
        DrawImageInPort(quadrants, normal.get(), Rect{10, 10, 50, 50}, nullptr);
        DrawImageInPort(quadrants, swapped.get(), Rect{50, 50, 10, 10}, nullptr);
        const Rect clip{0, 0, 30, 30};
        DrawImageInPort(quadrants, clipped.get(), Rect{10, 10, 50, 50}, &clip);
        for (int v = 0; v < 60; ++v)
            for (int h = 0; h < 60; ++h) {
                ASSERT_EQ(swapped.rgb(h, v), normal.rgb(h, v)) << h << "," << v;
                const bool inside = h < 30 && v < 30;
                ASSERT_EQ(clipped.rgb(h, v), inside ? normal.rgb(h, v) : 0x808080u) << h << "," << v;
            }
    }
    {  // Alpha composites over what is there: half red over blue.
        pvgraf::ScopedWorld port(20, 10, 0x0000FF);
        DrawImageInPort(halfRed, port.get(), Rect{0, 0, 10, 20}, nullptr);
        EXPECT_EQ(port.rgb(2, 5), 0xFF0000u);
        const UInt32 mixed = port.rgb(17, 5);
        EXPECT_NEAR(int(mixed >> 16), 128, 2);
        EXPECT_EQ((mixed >> 8) & 0xFF, 0u);
        EXPECT_NEAR(int(mixed & 0xFF), 127, 2);
    }
    {  // The port's clip region applies; nothing to draw is no error.
        pvgraf::ScopedWorld port(20, 20, 0x000000);
        const Rect half{0, 0, 20, 10};
        ClipRect(&half);
        DrawImageInPort(quadrants, port.get(), Rect{0, 0, 20, 20}, nullptr);
        EXPECT_EQ(port.rgb(2, 2), 0xFF0000u);
        EXPECT_EQ(port.rgb(15, 2), 0x000000u);
        EXPECT_EQ(DrawImageInPort(quadrants, port.get(), Rect{30, 30, 40, 40}, nullptr), noErr);
        EXPECT_EQ(DrawImageInPort(quadrants, port.get(), Rect{5, 5, 5, 9}, nullptr), noErr);
        EXPECT_EQ(DrawImageInPort(nullptr, port.get(), Rect{0, 0, 5, 5}, nullptr), paramErr);
    }
    CGImageRelease(halfRed);
    CGImageRelease(quadrants);
}
