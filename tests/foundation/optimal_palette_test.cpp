// The 3-D colour histogram and the median-cut palette: counting by depth,
// the palette's fixed entries, splitting order and reserved colours.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/OptimalPalette.h"
#include "foundation/file_sandbox.h"
#include "support/external_tools.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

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

bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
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
    {
        // Six bits: each 5-bit component widened to 8 bits first (31 is 255, 16 is 132).
        Handle six = NewHandleClear(Size(4) << 18);
        UInt8 pixel[2] = {0x7E, 0x10};  // 0 11111 10000 10000
        Histogramm3dberechnen(six, 16, 1, 1, reinterpret_cast<Ptr>(pixel), nullptr, true, 2, 6);
        EXPECT_EQ(reinterpret_cast<const UInt32*>(*six)[(63 << 12) + (33 << 6) + 33], 1u);
        DisposeHandle(six);
    }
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
    auto row = Row({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 255}});
    Histogramm3dberechnen(hist.h, 32, 4, 1, reinterpret_cast<Ptr>(row.data()), nullptr, true, 16, kBits);
    RGBColor palette[16];
    ASSERT_TRUE(Optimalepalettebestimmen(nullptr, hist.h, 4, 3, palette, false, kBits));
    // Largest key first: red is the most significant axis. Each box is its
    // one colour exactly (not the corner 248 of its cell).
    const RGBColor red{0xFFFF, 0, 0}, green{0, 0xFFFF, 0}, blue{0, 0, 0xFFFF};
    EXPECT_TRUE(Same(palette[1], red));
    EXPECT_TRUE(Same(palette[2], green));
    EXPECT_TRUE(Same(palette[3], blue));
    EXPECT_EQ(palette[0].red, 0xFFFF);
    EXPECT_EQ(palette[15].red, 0);
    // n = 1: one box over the whole cube, its colour the mean of the four pixels.
    ASSERT_TRUE(Optimalepalettebestimmen(nullptr, hist.h, 4, 1, palette, false, kBits));
    const RGBColor mean{64 * 257, 64 * 257, 128 * 257};
    EXPECT_TRUE(Same(palette[1], mean));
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

namespace {

// Root-mean-square error over the channels of 8-bit RGB pixels.
double Rmse(const std::vector<UInt8>& a, const std::vector<UInt8>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
    return std::sqrt(sum / double(a.size()));
}

bool Ppm(const std::vector<std::string>& args, int& w, int& h, std::vector<UInt8>& rgb) {
    std::string ppm;
    if (!pvtool::Ausfuehren(args, &ppm)) return false;
    std::istringstream in(ppm);
    std::string magic;
    int maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    const std::size_t n = std::size_t(w) * std::size_t(h) * 3, at = std::size_t(in.tellg());
    if (magic != "P6" || maxval != 255 || ppm.size() < at + n) return false;
    rgb.assign(ppm.begin() + std::ptrdiff_t(at), ppm.begin() + std::ptrdiff_t(at + n));
    return true;
}

}  // namespace

// A 24-bit photograph reduced to 256 entries (254 chosen, white and black)
// with the callers' histogram of 6 bits per component and mapped to the
// nearest entry is no further from the original than ImageMagick's own
// 256-colour reduction (without dithering) of it.
TEST(OptimalPalette, PhotoPaletteIsNoWorseThanImageMagicks) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    pvtest::FileSandbox box;
    for (const char* seed : {"3", "11", "42"}) {
        SCOPED_TRACE(seed);
        const std::string photo = box.Path(std::string("work/photo") + seed + ".png");
        // A smooth, photograph-like picture: plasma, softened, with a sky gradient.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-seed", seed, "-size", "96x64", "plasma:", "-blur", "0x2",
                                        "(", "-size", "96x64", "gradient:#3070d0-#f0e0a0", ")", "-compose", "Blend",
                                        "-define", "compose:args=40", "-composite", "-depth", "8", photo}));
        int w = 0, h = 0, w2 = 0, h2 = 0;
        std::vector<UInt8> original, theirs;
        ASSERT_TRUE(Ppm({pvtool::kConvert, photo, "-depth", "8", "ppm:-"}, w, h, original));
        ASSERT_TRUE(Ppm({pvtool::kConvert, photo, "+dither", "-colors", "256", "-depth", "8", "ppm:-"}, w2, h2, theirs));
        ASSERT_EQ(original.size(), theirs.size());

        std::vector<UInt8> pixels;
        for (std::size_t i = 0; i < original.size(); i += 3)
            pixels.insert(pixels.end(), {0, original[i], original[i + 1], original[i + 2]});
        const SInt16 bits = 6;  // the callers' histogram
        Handle hh = NewHandleClear(Size(4) << (3 * bits));
        Histogramm3dberechnen(hh, 32, w, h, reinterpret_cast<Ptr>(pixels.data()), nullptr, true, 4 * w, bits);
        RGBColor palette[256];
        ASSERT_TRUE(Optimalepalettebestimmen(nullptr, hh, 8, 254, palette, false, bits));
        DisposeHandle(hh);
        std::vector<UInt8> ours(original.size());
        for (std::size_t i = 0; i < original.size(); i += 3) {
            long best = -1;
            int bi = 0;
            for (int k = 0; k < 256; ++k) {
                const long dr = long(original[i]) - (palette[k].red >> 8), dg = long(original[i + 1]) - (palette[k].green >> 8),
                           db = long(original[i + 2]) - (palette[k].blue >> 8);
                const long d = dr * dr + dg * dg + db * db;
                if (best < 0 || d < best) best = d, bi = k;
            }
            ours[i] = UInt8(palette[bi].red >> 8);
            ours[i + 1] = UInt8(palette[bi].green >> 8);
            ours[i + 2] = UInt8(palette[bi].blue >> 8);
        }
        const double mine = Rmse(original, ours), im = Rmse(original, theirs);
        EXPECT_LE(mine, im);
    }
}
