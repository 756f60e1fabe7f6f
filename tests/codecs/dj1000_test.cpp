// The DJ1000 demosaic: the horizontal estimate of an even field, and black
// and white levels found for each file anew (a file decoded after another
// comes out as it does alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "codecs/Dj1000.h"

namespace {

using pv::dj1000::kEbene;

struct Ebenen {
    std::vector<SInt16> r = std::vector<SInt16>(kEbene), g = r, b = r, w = r;
};

Ebenen Entwickeln(const std::vector<UInt8>& roh) {
    Ebenen e;
    Dj1000Interpolate(roh.data(), e.r.data(), e.g.data(), e.b.data(), e.w.data());
    return e;
}

// A pattern of raw values from `unten` over a span of `umfang`.
std::vector<UInt8> Muster(int schritt, int unten = 20, int umfang = 200) {
    std::vector<UInt8> roh(std::size_t(pv::dj1000::kZeilen) * pv::dj1000::kSchritt);
    for (std::size_t i = 0; i < roh.size(); ++i)
        roh[i] = UInt8((i * schritt / 7 + (i / 512) * 3) % std::size_t(umfang) + std::size_t(unten));
    return roh;
}

// The share of the picture's pixels (rows 1 to 241, columns 10 to 509)
// whose largest channel is white and whose smallest is black.
std::pair<double, double> Enden(const Ebenen& e) {
    SInt64 weiss = 0, schwarz = 0, n = 0;
    for (int y = 1; y <= 241; ++y)
        for (int x = 10; x <= 509; ++x, ++n) {
            const std::size_t i = std::size_t(y) * 512 + std::size_t(x);
            weiss += std::max({e.r[i], e.g[i], e.b[i]}) == 255;
            schwarz += std::min({e.r[i], e.g[i], e.b[i]}) == 0;
        }
    return {double(weiss) / double(n), double(schwarz) / double(n)};
}

TEST(Dj1000, EvenFieldAndLevelsOfEachFileItsOwn) {
    const Ebenen grau = Entwickeln(std::vector<UInt8>(std::size_t(pv::dj1000::kZeilen) * 512, 128));
    for (int x = 10; x <= 509; ++x) EXPECT_EQ(grau.w[std::size_t(100 * 512 + x)], 8192) << x;

    // Two files of different levels, decoded in either order, give the
    // same two pictures, each spread over the whole range by its own levels
    // (about 3 per cent of its pixels black, as many white).
    const std::vector<UInt8> hell = Muster(11, 120, 130), dunkel = Muster(3, 10, 90);
    const Ebenen dunkelzuerst = Entwickeln(dunkel), hellzweitens = Entwickeln(hell);
    const Ebenen hellzuerst = Entwickeln(hell), dunkelzweitens = Entwickeln(dunkel);
    for (const auto& [erst, zweit] : {std::pair{&dunkelzuerst, &dunkelzweitens}, std::pair{&hellzuerst, &hellzweitens}}) {
        EXPECT_EQ(erst->r, zweit->r);
        EXPECT_EQ(erst->g, zweit->g);
        EXPECT_EQ(erst->b, zweit->b);
        const auto [weiss, schwarz] = Enden(*erst);
        EXPECT_GT(weiss, 0.01);
        EXPECT_LT(weiss, 0.06);
        EXPECT_GT(schwarz, 0.01);
        EXPECT_LT(schwarz, 0.06);
    }
}

// A grey field (every sensor byte 128): the mosaic gives each pixel green
// twice its red and blue (c, 2c, c); the gains (red 0.64, green 0.58, blue
// 1.0) make that 0.64c, 1.16c and 1.0c: red the weakest, green the
// strongest. The boost moves the middle one to 0.64 + 0.36 sqrt(1.5) and
// the strongest to 0.64 + 0.52 x 1.5; the levels put red at black, green
// at white and blue at 256 sqrt(0.36 sqrt(1.5) / 0.78) = 192.5. Every pixel
// of the inner area, all four places of the mosaic.
TEST(Dj1000, GreyFieldTakesTheCameraGainsColour) {
    const Ebenen grau = Entwickeln(std::vector<UInt8>(std::size_t(pv::dj1000::kZeilen) * 512, 128));
    for (SInt32 y = 2; y < 240; ++y)
        for (SInt32 x = 11; x < 509; ++x) {
            const std::size_t i = std::size_t(y) * 512 + std::size_t(x);
            ASSERT_EQ(grau.r[i], 0) << y << "," << x;
            ASSERT_EQ(grau.g[i], 255) << y << "," << x;
            ASSERT_NEAR(grau.b[i], 192.5, 2) << y << "," << x;
        }
}

}  // namespace
