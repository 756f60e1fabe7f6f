// The levels kernels: the transfer table at a tenth of a level, 32-bit
// pixels scaled by luminance, 8-bit grey in both ramp directions, and the
// palette routine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codecs/LevelsMapping.h"

namespace {

TEST(LevelsKernels, IdentityLeavesPixelsAlone) {
    std::vector<UInt8> grey(256);
    for (int i = 0; i < 256; ++i) grey[std::size_t(i)] = UInt8(i);
    const std::vector<RGBColor> blackFirst(256, RGBColor{0, 0, 0});
    LevelsApplyToPixels(grey.data(), 256, 8, blackFirst.data(), 256, 1, 0, 1.0, 255, 0, 255);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(i, grey[std::size_t(i)]);

    UInt8 pixel[4] = {0, 200, 100, 50};  // luminance index 1,245
    LevelsApplyToPixels(pixel, 4, 32, nullptr, 1, 1, 0, 1.0, 255, 0, 255);
    EXPECT_EQ(200, pixel[1]);
    EXPECT_EQ(100, pixel[2]);
    EXPECT_EQ(50, pixel[3]);

    UInt8 deep[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    LevelsApplyToPixels(deep, 8, 16, nullptr, 4, 1, 10, 0.5, 200, 30, 100);
    EXPECT_EQ(1, deep[0]);
    EXPECT_EQ(8, deep[7]);
}

TEST(LevelsKernels, OutputRangeBlackAndInvertedRamp) {
    // A black pixel (index 0) becomes the output black; alpha is kept.
    UInt8 black[4] = {77, 0, 0, 0};
    LevelsApplyToPixels(black, 4, 32, nullptr, 1, 1, 0, 1.0, 255, 40, 200);
    EXPECT_EQ(77, black[0]);
    EXPECT_EQ(40, black[1]);
    EXPECT_EQ(40, black[3]);

    // Output 20 to 20 flattens every grey to 20, or 235 on the white-first ramp.
    const std::vector<RGBColor> blackFirst(256, RGBColor{0, 0, 0});
    const std::vector<RGBColor> whiteFirst(256, RGBColor{65535, 65535, 65535});
    for (const auto& [palette, want] : {std::pair{&blackFirst, 20}, std::pair{&whiteFirst, 235}}) {
        std::vector<UInt8> grey = {0, 1, 100, 254, 255};
        LevelsApplyToPixels(grey.data(), 5, 8, palette->data(), 5, 1, 0, 1.0, 255, 20, 20);
        for (UInt8 v : grey) EXPECT_EQ(want, v);
    }
}

TEST(LevelsKernels, GammaAndInputPoints) {
    Levelstabelle t;
    // Gamma 2 lifts level 128 to 255 x (1 - (127 / 255)^2), about 191.7.
    Levelstabellebauen(t, 0, 2.0, 255, 0, 255);
    EXPECT_NEAR(1917, t[1280], 1);
    // Gamma 0 counts as 0.0001: everything below white is black.
    Levelstabellebauen(t, 0, 0.0, 255, 0, 255);
    EXPECT_EQ(0, t[2540]);
    EXPECT_EQ(2550, t[2550]);
    // Input points: 50 and below black, 150 and above white, linear between.
    Levelstabellebauen(t, 50, 1.0, 150, 0, 255);
    EXPECT_EQ(0, t[500]);
    EXPECT_EQ(1275, t[1000]);
    EXPECT_EQ(2550, t[1500]);
    EXPECT_EQ(2550, t[2550]);
}

TEST(LevelsKernels, PaletteKeepsItsLastEntry) {
    std::vector<RGBColor> palette(256);
    for (int i = 0; i < 256; ++i) palette[std::size_t(i)] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    palette[255] = RGBColor{1234, 5678, 9012};
    LevelsApplyToColorTable(palette.data(), 0, 1.0, 255, 100, 100);
    EXPECT_EQ(100 * 257, palette[0].red);  // black: the output black
    EXPECT_EQ(100 * 257, palette[254].green);
    EXPECT_EQ(1234, palette[255].red);
    EXPECT_EQ(9012, palette[255].blue);

    // Stored as 16 bits: 0 at or below 0, the byte repeated, 65,535 from 255.
    std::vector<RGBColor> bright(256, RGBColor{65535, 65535, 65535});
    LevelsApplyToColorTable(bright.data(), 0, 1.0, 255, 0, 255);
    EXPECT_EQ(65535, bright[0].red);
    std::vector<RGBColor> dark(256, RGBColor{0, 0, 0});
    LevelsApplyToColorTable(dark.data(), 0, 1.0, 255, 0, 255);
    EXPECT_EQ(0, dark[3].green);
}

}  // namespace
