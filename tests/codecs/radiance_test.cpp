// Radiance RGBE pictures: the gamma-1.8 tone table, the eight orientations
// of the resolution line, the three scan-line codings, damaged data, and a
// picture written by ImageMagick compared with ImageMagick's own reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/Radiance.h"
#include "decoded_buffer.h"
#include "../platform/files_test_util.h"
#include "../support/external_tools.h"

namespace {

struct HdrPicture : pvtest::DecodedBuffer {
    SInt32 status = 0, width = 0, height = 0;
    // Red, green, blue of the pixel (x, y).
    std::vector<int> At(SInt32 x, SInt32 y) const {
        const std::vector<int> b = Bytes(x, y);
        return {b[1], b[2], b[3]};
    }
};

void Decode(const std::string& bytes, HdrPicture& pic) {
    pic.status = RadianceDecodeHDR(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(), pic.width, pic.height,
                                   &pic.gw, &pic.ct);
}

std::string Header(const std::string& resolution, const std::string& format = "32-bit_rle_rgbe") {
    return "#?RADIANCE\nFORMAT=" + format + "\n\n" + resolution + "\n";
}

std::string Pixel(int r, int g, int b, int e) { return std::string{char(r), char(g), char(b), char(e)}; }

TEST(RadianceTest, ToneTableAndChannelMapping) {
    const auto& t = RadianceToneTable();
    EXPECT_EQ(t[0][0], 7);
    EXPECT_EQ(t[0][128], 174);
    EXPECT_EQ(t[0][255], 255);
    EXPECT_EQ(t[1][255], 173);
    struct Case {
        int m, e, expected;
    };
    const Case cases[] = {
        {200, 0, 0},     {128, 128, 174}, {255, 137, 255}, {1, 200, 255},       {64, 129, t[0][129]},
        {100, 120, t[8][100]}, {200, 92, t[31][((200 >> 4) + 1) >> 1]}, {255, 88, 0}, {127, 130, 255},
    };
    for (const Case& k : cases) EXPECT_EQ(RadianceToneMap(UInt8(k.m), UInt8(k.e)), k.expected) << k.m << " " << k.e;
}

// A 3 × 2 picture whose pixel (x, y) has mantissa 10 × (y × 3 + x + 1):
// written in each orientation, it comes back upright.
TEST(RadianceTest, EveryOrientationComesBackUpright) {
    auto mantissa = [](int x, int y) { return 10 * (y * 3 + x + 1); };
    struct Case {
        const char* resolution;
        bool yMajor, yDown, xLeft;
    };
    const Case cases[] = {
        {"-Y 2 +X 3", true, true, true},   {"+Y 2 +X 3", true, false, true},  {"-Y 2 -X 3", true, true, false},
        {"+Y 2 -X 3", true, false, false}, {"+X 3 -Y 2", false, true, true},  {"+X 3 +Y 2", false, false, true},
        {"-X 3 -Y 2", false, true, false}, {"-X 3 +Y 2", false, false, false},
    };
    for (const Case& k : cases) {
        std::string data;
        const int lines = k.yMajor ? 2 : 3, length = k.yMajor ? 3 : 2;
        for (int s = 0; s < lines; ++s)
            for (int i = 0; i < length; ++i) {
                int x = k.yMajor ? i : s, y = k.yMajor ? s : i;
                if (!k.xLeft) x = 2 - x;
                if (!k.yDown) y = 1 - y;
                const int m = mantissa(x, y);
                data += Pixel(m, m, m, 128);
            }
        HdrPicture pic;
        Decode(Header(k.resolution) + data, pic);
        ASSERT_EQ(pic.status, 0) << k.resolution;
        ASSERT_EQ(pic.width, 3);
        ASSERT_EQ(pic.height, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pic.At(x, y)[0], RadianceToneMap(UInt8(mantissa(x, y)), 128)) << k.resolution << " " << x << "," << y;
    }
}

TEST(RadianceTest, RunLengthCodings) {
    // New coding, 10 pixels: a run of 10 for red, literals for green, runs for blue and the exponent.
    std::string line = std::string{2, 2, 0, 10};
    line += std::string{char(128 + 10), char(200)};
    line += std::string{10} + std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0", 10);
    line += std::string{char(128 + 4), 50, 0, char(128 + 6), 60};  // a 0 code adds nothing
    line += std::string{char(128 + 10), char(128)};
    HdrPicture pic;
    Decode(Header("-Y 1 +X 10") + line, pic);
    ASSERT_EQ(pic.status, 0);
    EXPECT_EQ(pic.At(0, 0), (std::vector<int>{RadianceToneMap(200, 128), RadianceToneMap(0x10, 128), RadianceToneMap(50, 128)}));
    EXPECT_EQ(pic.At(9, 0)[1], RadianceToneMap(0xa0, 128));
    EXPECT_EQ(pic.At(9, 0)[2], RadianceToneMap(60, 128));

    // Old repeats: a, then b × 256, then c × 65,536 copies of the previous pixel.
    std::string old = Pixel(100, 110, 120, 128) + Pixel(1, 1, 1, 2) + Pixel(1, 1, 1, 1) + Pixel(1, 1, 1, 0);
    HdrPicture rep;
    Decode(Header("-Y 1 +X 259") + old, rep);
    ASSERT_EQ(rep.status, 0);
    for (int x : {0, 1, 2, 258}) EXPECT_EQ(rep.At(x, 0), rep.At(0, 0));
    EXPECT_EQ(rep.At(0, 0)[0], RadianceToneMap(100, 128));

    // Another format name is read like RGBE data; a line of the new coding
    // that starts (2, b1 != 2) is an old-coded line.
    HdrPicture xyze;
    Decode(Header("-Y 1 +X 8", "32-bit_rle_xyze") + Pixel(2, 3, 4, 128) + std::string(28, char(0)), xyze);
    ASSERT_EQ(xyze.status, 0);
    EXPECT_EQ(xyze.At(0, 0)[1], RadianceToneMap(3, 128));
}

TEST(RadianceTest, DamagedFilesAreRefusedOrStopWithoutWritingOutside) {
    struct Case {
        std::string bytes;
        SInt32 status;
    };
    const Case cases[] = {
        {"#?RADIANCE\nno equals after an F\n", -1},
        {"P6\n", -1},
        {Header("-Y 0 +X 4"), -1},
        {Header("-Y 2 +Z 4"), -1},
        {Header("-Y 70000 +X 4"), -1},
        {Header("-Y 60000 +X 60000"), memFullErr},
        // a new-coded line whose length field is not the width
        {Header("-Y 1 +X 10") + std::string{2, 2, 0, 11}, -39},
        // a run past the line's end, a literal past it, a repeat past it, a repeat first
        {Header("-Y 1 +X 10") + std::string{2, 2, 0, 10, char(128 + 11), 5}, -39},
        {Header("-Y 1 +X 10") + std::string{2, 2, 0, 10, 11} + std::string(11, 'a'), -39},
        {Header("-Y 1 +X 4") + Pixel(9, 9, 9, 128) + Pixel(1, 1, 1, 4), -39},
        {Header("-Y 1 +X 4") + Pixel(1, 1, 1, 2) + Pixel(9, 9, 9, 128), -39},
        {Header("-Y 3 +X 2") + Pixel(9, 9, 9, 128) + Pixel(9, 9, 9, 128) + Pixel(9, 9, 9, 128), -39},
    };
    for (const Case& k : cases) {
        HdrPicture pic;
        Decode(k.bytes, pic);
        EXPECT_EQ(pic.status, k.status) << k.bytes.substr(0, 40);
        if (k.status == -39) {
            ASSERT_NE(pic.gw, nullptr);
            EXPECT_EQ(pic.At(pic.width - 1, pic.height - 1), (std::vector<int>{0, 0, 0}));
        } else {
            EXPECT_EQ(pic.gw, nullptr);
        }
    }
    HdrPicture missing;
    missing.status = RadianceReadHDR("/nonexistent/x.hdr", missing.width, missing.height, &missing.gw, &missing.ct);
    EXPECT_EQ(missing.status, -37);
}

// ImageMagick writes a 640 × 480 gradient; we open the file from its path,
// and every pixel is the gamma-1.8 curve of ImageMagick's own linear value.
TEST(RadianceTest, ImageMagickGradientMatchesItsLinearValues) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    pvtest::TempHome home;
    const std::string hdr = home.path("gradient Ä (1).hdr");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "640x480", "gradient:", hdr}));
    // The linear values as read, without ImageMagick's conversion to sRGB.
    const std::string raw = home.path("linear.gray");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, hdr, "-set", "colorspace", "sRGB", "-depth", "16", "-endian", "MSB", "gray:" + raw}));
    const std::vector<UInt8> linear = pvtool::Lesen(raw);
    ASSERT_EQ(linear.size(), 640u * 480u * 2u);
    HdrPicture pic;
    pic.status = RadianceReadHDR(hdr.c_str(), pic.width, pic.height, &pic.gw, &pic.ct);
    ASSERT_EQ(pic.status, 0);
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 480);
    EXPECT_EQ(pic.At(0, 0), (std::vector<int>{255, 255, 255}));  // the gradient's white is on top
    EXPECT_EQ(pic.At(639, 479), (std::vector<int>{0, 0, 0}));
    int worst = 0;
    for (SInt32 y = 0; y < 480; y += 7)
        for (SInt32 x = 0; x < 640; x += 13) {
            const std::size_t i = (std::size_t(y) * 640 + std::size_t(x)) * 2;
            const double v = (linear[i] * 256 + linear[i + 1]) / 65535.0;
            if (v < 0.01) continue;
            // RGBE keeps 8 bits of mantissa; we take its middle, ImageMagick its floor.
            const double expected = std::min(255.0, 256.0 * std::pow(v * (1.0 + 1.0 / 384.0), 1.0 / 1.8));
            worst = std::max(worst, std::abs(pic.At(x, y)[1] - int(expected)));
        }
    EXPECT_LE(worst, 2);
}

}  // namespace
