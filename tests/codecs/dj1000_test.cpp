// The DJ1000 demosaic: the horizontal estimate of an even field, and black
// and white levels found for each file anew (a file decoded after another
// comes out as it does alone).
#include <gtest/gtest.h>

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

std::vector<UInt8> Muster(int schritt) {
    std::vector<UInt8> roh(std::size_t(pv::dj1000::kZeilen) * pv::dj1000::kSchritt);
    for (std::size_t i = 0; i < roh.size(); ++i) roh[i] = UInt8((i * schritt / 7 + (i / 512) * 3) % 200 + 20);
    return roh;
}

TEST(Dj1000, EvenFieldAndLevelsOfEachFileItsOwn) {
    const Ebenen grau = Entwickeln(std::vector<UInt8>(std::size_t(pv::dj1000::kZeilen) * 512, 128));
    for (int x = 10; x <= 509; ++x) EXPECT_EQ(grau.w[std::size_t(100 * 512 + x)], 8192) << x;

    const std::vector<UInt8> hell = Muster(11), dunkel = Muster(3);
    const Ebenen allein = Entwickeln(dunkel);
    Entwickeln(hell);
    const Ebenen danach = Entwickeln(dunkel);
    EXPECT_EQ(allein.r, danach.r);
    EXPECT_EQ(allein.g, danach.g);
    EXPECT_EQ(allein.b, danach.b);
}

}  // namespace
