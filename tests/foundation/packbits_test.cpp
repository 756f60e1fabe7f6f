// PackBits decoding judged by ImageMagick: the strip of a PackBits TIFF that
// ImageMagick wrote expands to the pixels ImageMagick reads from it, for
// rows of long runs, literals and both mixed; and a strip cut short
// delivers what it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/PackBits.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

UInt32 Le(const std::vector<UInt8>& b, std::size_t at, int bytes) {
    UInt32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + std::size_t(i));
    return v;
}

// The first strip's offset and length in a little-endian TIFF of one strip.
bool FirstStrip(const std::vector<UInt8>& tiff, UInt32& offset, UInt32& length) {
    if (tiff.size() < 8 || tiff[0] != 'I' || tiff[1] != 'I') return false;
    const std::size_t ifd = Le(tiff, 4, 4);
    const std::size_t count = Le(tiff, ifd, 2);
    offset = length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        const UInt32 tag = Le(tiff, e, 2), type = Le(tiff, e + 2, 2), n = Le(tiff, e + 4, 4);
        if (n != 1) continue;
        const UInt32 value = type == 3 ? Le(tiff, e + 8, 2) : Le(tiff, e + 8, 4);
        if (tag == 273) offset = value;
        if (tag == 279) length = value;
    }
    return offset > 0 && length > 0 && offset + length <= tiff.size();
}

TEST(PackBits, StripsImageMagickWroteExpandToItsPixels) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no ImageMagick";
    pvtest::TempDir dir;
    // Runs of every length up to a row of 300 (past the 128 of one run),
    // literals, and the two mixed.
    const char* const kPictures[] = {"xc:gray40", "gradient:black-white", "pattern:checkerboard",
                                     "plasma:fractal", "pattern:hs_diagcross"};
    int n = 0;
    for (const char* picture : kPictures) {
        SCOPED_TRACE(picture);
        const std::string tif = (dir / ("p" + std::to_string(n++) + ".tif")).string();
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-seed", "7", "-size", "300x6", picture, "-colorspace",
                                        "Gray", "-depth", "8", "-compress", "RLE", "-define",
                                        "tiff:rows-per-strip=6", "-endian", "LSB", tif}));
        const std::string raw = tif + ".gray";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, tif, "-depth", "8", "gray:" + raw}));
        const std::vector<UInt8> tiff = pvtool::Lesen(tif), pixels = pvtool::Lesen(raw);
        ASSERT_EQ(pixels.size(), 300u * 6u);
        UInt32 offset = 0, length = 0;
        ASSERT_TRUE(FirstStrip(tiff, offset, length));

        std::vector<UInt8> out(pixels.size() + 4, 0xEE);
        SInt32 from = SInt32(offset), to = 0;
        EXPECT_TRUE(Pv_unpackbits(tiff.data(), out.data(), SInt32(pixels.size()), from, to, SInt32(offset + length)));
        EXPECT_EQ(to, SInt32(pixels.size()));
        EXPECT_EQ(from, SInt32(offset + length)) << "every byte of the strip read";
        EXPECT_EQ(std::vector<UInt8>(out.begin(), out.begin() + SInt32(pixels.size())), pixels);
        EXPECT_EQ(out[pixels.size()], 0xEE) << "nothing written past the destination";

        // Cut in the middle: what the strip holds comes out, and no more.
        std::vector<UInt8> cut(pixels.size(), 0xEE);
        from = SInt32(offset);
        to = 0;
        EXPECT_FALSE(Pv_unpackbits(tiff.data(), cut.data(), SInt32(pixels.size()), from, to,
                                   SInt32(offset + length / 2)));
        EXPECT_LT(to, SInt32(pixels.size()));
        EXPECT_EQ(std::vector<UInt8>(cut.begin(), cut.begin() + to), std::vector<UInt8>(pixels.begin(), pixels.begin() + to));
    }
}

}  // namespace
