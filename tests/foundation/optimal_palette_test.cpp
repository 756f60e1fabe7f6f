// The 3-D colour histogram and the median-cut palette: counting by depth,
// the palette's fixed entries, splitting order and reserved colours.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundation/OptimalPalette.h"
#include "platform/memory/MacMemory.h"
#include "windows/Bildrec.h"

namespace {

constexpr SInt16 kBits = 5;
constexpr Size kCells = Size(1) << 15;

struct Histogram {
    Handle h = NewHandleClear(kCells * 4);
    ~Histogram() { DisposeHandle(h); }
    UInt32 At(int r, int g, int b) const { return reinterpret_cast<const UInt32*>(*h)[(r << 10) + (g << 5) + b]; }
};

// A 32-bit row of pixels (alpha, red, green, blue).
std::vector<UInt8> Row(std::initializer_list<std::array<UInt8, 3>> colours) {
    std::vector<UInt8> row;
    for (const auto& c : colours) row.insert(row.end(), {0, c[0], c[1], c[2]});
    return row;
}

TEST(OptimalPalette, CountsPixelsOfEachDepth) {
    Histogram hist;
    auto row = Row({{255, 0, 0}, {255, 0, 0}, {0, 0, 255}});
    Histogramm3dberechnen(hist.h, 32, 3, 1, reinterpret_cast<Ptr>(row.data()), nullptr, true, 12, kBits);
    EXPECT_EQ(hist.At(31, 0, 0), 2u);
    EXPECT_EQ(hist.At(0, 0, 31), 1u);

    // 4 bits: two pixels per byte, high nibble first, through the palette; added on top.
    RGBColor palette[16]{};
    palette[1] = RGBColor{0, 0xFFFF, 0};
    palette[2] = RGBColor{0x8000, 0x8000, 0x8000};
    UInt8 packed[2] = {0x12, 0x10};
    Histogramm3dberechnen(hist.h, 4, 3, 1, reinterpret_cast<Ptr>(packed), palette, false, 2, kBits);
    EXPECT_EQ(hist.At(0, 31, 0), 2u);
    EXPECT_EQ(hist.At(16, 16, 16), 1u);
    EXPECT_EQ(hist.At(31, 0, 0), 2u);

    // 16 bits: the 5-5-5 value is the index; the top bit is ignored.
    UInt8 sixteen[2] = {0xFC, 0x00};  // 1 11111 00000 00000: red 31
    Histogramm3dberechnen(hist.h, 16, 1, 1, reinterpret_cast<Ptr>(sixteen), nullptr, true, 2, kBits);
    EXPECT_EQ(hist.At(31, 0, 0), 1u);
    // 1 and 2 bits count nothing.
    Histogramm3dberechnen(hist.h, 1, 8, 1, reinterpret_cast<Ptr>(sixteen), palette, true, 2, kBits);
    EXPECT_EQ(hist.At(31, 0, 0), 0u);
}

TEST(OptimalPalette, EmptyHistogramGivesTheCornerGrey) {
    Histogram hist;
    RGBColor palette[256];
    ASSERT_TRUE(Optimalepalettebestimmen(nullptr, hist.h, 8, 254, palette, false, kBits));
    EXPECT_EQ(palette[0].red, 0xFFFF);
    for (int i = 1; i <= 254; ++i) ASSERT_EQ(palette[i].green, 248 * 257) << i;
    EXPECT_EQ(palette[255].blue, 0);
}

TEST(OptimalPalette, FewColoursAreFoundExactlyAndSortedByKey) {
    Histogram hist;
    auto row = Row({{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {0, 0, 248}});
    Histogramm3dberechnen(hist.h, 32, 4, 1, reinterpret_cast<Ptr>(row.data()), nullptr, true, 16, kBits);
    RGBColor palette[16];
    ASSERT_TRUE(Optimalepalettebestimmen(nullptr, hist.h, 4, 3, palette, false, kBits));
    // Largest key first: red is the most significant axis.
    EXPECT_EQ(palette[1].red, 248 * 257);
    EXPECT_EQ(palette[2].green, 248 * 257);
    EXPECT_EQ(palette[3].blue, 248 * 257);
    EXPECT_EQ(palette[0].red, 0xFFFF);
    EXPECT_EQ(palette[15].red, 0);
    // n = 1: the centre of the shrunk whole cube (red 0..31, green 0..31, blue 0..31 here: every axis holds pixels).
    ASSERT_TRUE(Optimalepalettebestimmen(nullptr, hist.h, 4, 1, palette, false, kBits));
    EXPECT_EQ(palette[1].red, (15 << 3) * 257);
}

TEST(OptimalPalette, ReservedForegroundFollowsTheBoxColours) {
    Histogram hist;
    auto row = Row({{0, 0, 248}});
    Histogramm3dberechnen(hist.h, 32, 1, 1, reinterpret_cast<Ptr>(row.data()), nullptr, true, 4, kBits);
    Bildrec bild{};
    bild.Vordergrundfarbe = RGBColor{65535, 0, 0};
    bild.Hintergrundfarbe = RGBColor{65535, 65535, 65535};  // white: never reserved
    RGBColor palette[16];
    ASSERT_TRUE(Optimalepalettebestimmen(&bild, hist.h, 4, 3, palette, true, kBits));
    // Two box colours (3 - 1 reserved), then the foreground colour exactly.
    EXPECT_EQ(palette[3].red, 65535);
    EXPECT_EQ(palette[3].green, 0);
    EXPECT_EQ(palette[4].red, 0);
}

TEST(OptimalPalette, LargestVolumeSplitsFirstAndTiesGoToTheLowerIndex) {
    Histogram hist;
    auto* h = reinterpret_cast<UInt32*>(*hist.h);
    h[(0 << 10) + (0 << 5) + 0] = 10;
    h[(31 << 10) + (31 << 5) + 31] = 10;
    Farbbox boxen[4]{};
    boxen[0] = Farbbox{0, 31, 0, 31, 0, 31, 0, 0, 0, 0, 0};
    Farbboxeinpassen(h, boxen, 0, kBits);
    EXPECT_EQ(boxen[0].volumen, 32 * 32 * 32);
    SInt32 count = 1;
    Farbboxteilen(h, boxen, 0, kBits, count);
    EXPECT_EQ(count, 2);
    // Ties of extent go to blue; the two pixels end up in separate boxes of one cell each.
    EXPECT_EQ(boxen[0].volumen, 1);
    EXPECT_EQ(boxen[1].volumen, 1);
    EXPECT_EQ(boxen[0].blaumax, 0);
    EXPECT_EQ(boxen[1].blaumin, 31);
}

}  // namespace
