// Exposure blending by the luminance rule, judged on pixels computed by hand:
// L = (30 r + 59 g + 11 b) / 2550; above the threshold T the first pixel
// weighs w = trunc((1 - (L - T) / R) * K * 255) (at least 0) and the second
// 255 - w, each component (first * w + second * (255 - w)) / 255.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/DriMaker.h"

namespace {

using Rgb = std::array<UInt8, 3>;

// A 32-bit buffer of one colour per pixel, row after row.
GWorldPtr Exposure(SInt32 w, SInt32 h, const std::vector<Rgb>& pixels) {
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), noErr);
    pv::bridges::GWorldLock lock(gw);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    for (SInt32 i = 0; i < w * h; ++i) {
        UInt8* p = base + std::size_t(PrvGetRowBytes(gw)) * std::size_t(i / w) + 4 * std::size_t(i % w);
        const Rgb& c = pixels[std::size_t(i) % pixels.size()];
        p[0] = 0xFF, p[1] = c[0], p[2] = c[1], p[3] = c[2];
    }
    return gw;
}

Rgb At(GWorldPtr gw, SInt32 x, SInt32 y) {
    pv::bridges::GWorldLock lock(gw);
    const UInt8* p =
        reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(PrvGetRowBytes(gw)) * std::size_t(y) + 4 * x;
    return {p[1], p[2], p[3]};
}

struct Owned {
    GWorldPtr gw;
    ~Owned() { PrvDisposeGWorld(&gw); }
};

TEST(ExposureBlending, TwoExposuresPixelByPixel) {
    struct Case {
        const char* name;
        Rgb first, second;
        SInt32 threshold, range, strength;
        Rgb expected;
    };
    const Case cases[] = {
        // Black stays whatever the other exposure and threshold.
        {"black first", {0, 0, 0}, {200, 100, 50}, 0, 1000, 100, {0, 0, 0}},
        {"black first, threshold 500", {0, 0, 0}, {255, 255, 255}, 500, 300, 100, {0, 0, 0}},
        // White (L = 10) at the far end of a range of 10 gives all to the second.
        {"white over black", {255, 255, 255}, {0, 0, 0}, 0, 1000, 100, {0, 0, 0}},
        // L = 5 exactly: w = 127, the second weighs 128.
        {"half way", {0, 179, 199}, {255, 255, 255}, 0, 1000, 100, {128, 217, 227}},
        // At or below the threshold the first stays.
        {"at the threshold", {0, 179, 199}, {255, 255, 255}, 500, 1000, 100, {0, 179, 199}},
        // L = 7.74 over T = 4, R = 6, K = 0.8: w = 76.
        {"colour", {250, 200, 40}, {30, 90, 200}, 400, 600, 80, {95, 122, 152}},
        // Strength above 1 keeps the first just above the threshold (w >= 256).
        {"strong", {140, 140, 140}, {0, 0, 0}, 500, 1500, 200, {140, 140, 140}},
        // Beyond the range the second takes over.
        {"past the range", {250, 250, 250}, {10, 20, 30}, 100, 100, 100, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned a{Exposure(3, 2, {c.first})}, b{Exposure(3, 2, {c.second})};
        Owned r{PrvBlendExposures(a.gw, b.gw, c.threshold, c.range, c.strength)};
        ASSERT_NE(r.gw, nullptr);
        EXPECT_EQ(At(r.gw, 2, 1), c.expected);
        EXPECT_EQ(At(r.gw, 0, 0), c.expected);
    }
}

// Blending an image with itself gives it back; the result has the first's
// size; a second exposure larger than the first is fine.
TEST(ExposureBlending, SelfBlendAndSizes) {
    const std::vector<Rgb> mix{{0, 0, 0}, {255, 255, 255}, {250, 200, 40}, {30, 90, 200}, {128, 128, 128}};
    Owned a{Exposure(5, 3, mix)}, big{Exposure(8, 6, {{7, 7, 7}})};
    Owned same{PrvBlendExposures(a.gw, a.gw, 300, 500, 70)};
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(At(same.gw, x, y), At(a.gw, x, y));
    Owned r{PrvBlendExposures(a.gw, big.gw, 0, 1000, 100)};
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(r.gw, &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(At(r.gw, 1, 0), (Rgb{7, 7, 7}));  // white over the other: all the other's
}

// Three exposures folded: the running result blended with each further one
// with the same settings.
TEST(ExposureBlending, ThreeExposuresFold) {
    struct Case {
        Rgb e1, e2, e3;
        SInt32 threshold, range, strength;
        Rgb afterTwo, afterThree;
    };
    const Case cases[] = {
        // White, then 144 grey: w = 170, (255 * 170 + 144 * 85) / 255 = 218;
        // L = 8.55 then gives w = 194 with 64 grey: 181.
        {{255, 255, 255}, {144, 144, 144}, {64, 64, 64}, 500, 1500, 100, {218, 218, 218}, {181, 181, 181}},
        // The colour case, then L = 4.596 gives w = 183.
        {{250, 200, 40}, {30, 90, 200}, {200, 250, 100}, 400, 600, 80, {95, 122, 152}, {124, 158, 137}},
    };
    for (const Case& c : cases) {
        Owned a{Exposure(2, 2, {c.e1})}, b{Exposure(2, 2, {c.e2})}, d{Exposure(2, 2, {c.e3})};
        const std::array<GWorldPtr, 3> all{a.gw, b.gw, d.gw};
        Owned two{pv::effects::Belichtungenmischen(all.data(), 2, c.threshold, c.range, c.strength)};
        Owned three{pv::effects::Belichtungenmischen(all.data(), 3, c.threshold, c.range, c.strength)};
        ASSERT_NE(two.gw, nullptr);
        ASSERT_NE(three.gw, nullptr);
        EXPECT_EQ(At(two.gw, 1, 1), c.afterTwo);
        EXPECT_EQ(At(three.gw, 1, 1), c.afterThree);
    }
}

TEST(ExposureBlending, MeanLuminanceOnTheScaleOfTen) {
    Owned white{Exposure(4, 3, {{255, 255, 255}})}, black{Exposure(4, 3, {{0, 0, 0}})};
    Owned half{Exposure(2, 1, {{0, 179, 199}, {255, 255, 255}})};
    EXPECT_DOUBLE_EQ(PrvMeanLuminance(white.gw), 10.0);
    EXPECT_DOUBLE_EQ(PrvMeanLuminance(black.gw), 0.0);
    EXPECT_DOUBLE_EQ(PrvMeanLuminance(half.gw), 7.5);
}

}  // namespace
