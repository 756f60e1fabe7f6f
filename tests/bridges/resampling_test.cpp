// The filtered resampler: pixels of small images checked against values
// worked out here from the kernel formulas, the contribution lists, the
// edge and argument rules, and results that must not depend on threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "bridges/Resampling.h"

namespace {

using Pixel = std::array<UInt8, 4>;

// ---- An independent reference: the kernels straight from their formulas,
// pixel-corner geometry, mirrored edges, weights normalised to 1, each pass
// truncated to bytes. Sums within 1/256 below a whole number count as that
// number (the resampler's documented tolerance for its rounding).

double SincRef(double x) { return x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); }

double KernelRef(int k, double x) {
    const double a = std::fabs(x);
    switch (k) {
    case 2: return a < 1 ? (2 * a - 3) * x * x + 1 : 0;
    case 3: return (x > -0.5 && x <= 0.5) ? 1 : 0;
    case 4: return a < 1 ? 1 - a : 0;
    case 5: return a < 0.5 ? 0.75 - x * x : a < 1.5 ? 0.5 * (a - 1.5) * (a - 1.5) : 0;
    case 6: return a < 1 ? 0.5 * a * a * a - x * x + 2.0 / 3 : a < 2 ? (2 - a) * (2 - a) * (2 - a) / 6 : 0;
    case 7: return SincRef(x);
    case 8: return a < 3 ? SincRef(x) * SincRef(x / 3) : 0;
    case 9:
        return a < 1   ? (7 * a * a * a - 12 * x * x + 16.0 / 3) / 6
               : a < 2 ? (-7.0 / 3 * a * a * a + 12 * x * x - 20 * a + 32.0 / 3) / 6
                       : 0;
    }
    return 0;
}

const double kSupportRef[10] = {0, 0, 1, 0.5, 1, 1.5, 2, 1, 3, 2};

struct Tap {
    int index;
    double weight;
};

std::vector<Tap> TapsRef(int k, int S, int D, int i) {
    const double s = double(D) / S, w = kSupportRef[k];
    const double c = i / s;
    const double reach = s < 1 ? w / s : w;
    std::vector<Tap> taps;
    double sum = 0;
    for (int j = int(std::ceil(c - reach)); j <= int(std::floor(c + reach)); ++j) {
        const double wt = s < 1 ? KernelRef(k, (c - j) * s) * s : KernelRef(k, c - j);
        // Mirrored at both edges; what still lies outside (a source smaller
        // than the kernel's reach) takes the edge pixel.
        int m = j < 0 ? -j : j;
        if (m >= S) m = 2 * S - m - 1;
        m = std::clamp(m, 0, S - 1);
        taps.push_back({m, wt});
        sum += wt;
    }
    for (Tap& t : taps) t.weight /= sum;
    return taps;
}

struct RefImage {
    int w, h;
    std::vector<double> v;  // unrounded sums of the last pass
    std::vector<Pixel> px;
};

// Resamples src (sw x sh) to dw x dh.
RefImage ResampleRef(const std::vector<Pixel>& src, int sw, int sh, int dw, int dh, int k) {
    std::vector<Pixel> work(std::size_t(dw * sh));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (const Tap& t : TapsRef(k, sw, dw, x)) sum += t.weight * src[std::size_t(y * sw + t.index)][c];
                const double v = std::clamp(std::floor(sum + 1.0 / 256), 0.0, 255.0);
                work[std::size_t(y * dw + x)][c] = UInt8(v);
            }
    RefImage out{dw, dh, std::vector<double>(std::size_t(dw * dh * 4)), std::vector<Pixel>(std::size_t(dw * dh))};
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (const Tap& t : TapsRef(k, sh, dh, y)) sum += t.weight * work[std::size_t(t.index * dw + x)][c];
                out.v[std::size_t((y * dw + x) * 4 + c)] = sum;
                out.px[std::size_t(y * dw + x)][c] = UInt8(std::clamp(std::floor(sum + 1.0 / 256), 0.0, 255.0));
            }
    return out;
}

// ---- Helpers for the resampler under test.

std::vector<UInt8> Bytes(const std::vector<Pixel>& px) {
    std::vector<UInt8> b;
    for (const Pixel& p : px) b.insert(b.end(), p.begin(), p.end());
    return b;
}

std::vector<UInt8> Scale(const std::vector<UInt8>& src, int sw, int sh, int dw, int dh, int k, SInt32* status = nullptr) {
    std::vector<UInt8> work(std::size_t(dw * sh * 4)), dst(std::size_t(dw * dh * 4));
    const SInt32 st = PrvResampleImage(src.data(), work.data(), dst.data(), sw, sh, sw * 4, dw, dh, dw * 4, dw * 4, k);
    if (status) {
        *status = st;
    } else {
        EXPECT_EQ(st, 0);
    }
    return dst;
}

// 4 x 4 checker of two colours that differ in all four bytes.
constexpr Pixel kA{200, 255, 0, 30};
constexpr Pixel kB{0, 0, 255, 220};

std::vector<Pixel> Checker() {
    std::vector<Pixel> px(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[std::size_t(y * 4 + x)] = (x + y) % 2 ? kB : kA;
    return px;
}

const char* const kKernelName[10] = {"", "", "Hermite", "box", "triangle", "bell", "B-spline", "sinc", "Lanczos3",
                                     "Mitchell"};

TEST(Resampling, CheckerMatchesKernelFormulas) {
    const std::vector<Pixel> checker = Checker();
    const std::vector<UInt8> src = Bytes(checker);
    for (int k = 2; k <= 9; ++k)
        for (int d : {8, 2}) {
            SCOPED_TRACE(std::string(kKernelName[k]) + " to " + std::to_string(d) + " x " + std::to_string(d));
            const RefImage ref = ResampleRef(checker, 4, 4, d, d, k);
            const std::vector<UInt8> got = Scale(src, 4, 4, d, d, k);
            for (int i = 0; i < d * d * 4; ++i) {
                const double v = ref.v[std::size_t(i)] + 1.0 / 256;
                const double frac = v - std::floor(v);
                // Exact, except where the sum lies on a whole number to within
                // single-precision rounding.
                const int want = ref.px[std::size_t(i / 4)][std::size_t(i % 4)];
                if (frac > 1e-3 && frac < 1 - 1e-3) {
                    EXPECT_EQ(int(got[std::size_t(i)]), want) << "pixel " << i / 4 << " byte " << i % 4;
                } else {
                    EXPECT_NEAR(int(got[std::size_t(i)]), want, 1) << "pixel " << i / 4 << " byte " << i % 4;
                }
            }
        }
}

// A few of those values worked out by hand.
TEST(Resampling, CheckerValuesByHand) {
    const std::vector<UInt8> src = Bytes(Checker());
    // Box, doubled: every source pixel becomes a 2 x 2 block.
    const std::vector<UInt8> box = Scale(src, 4, 4, 8, 8, kResampleBox);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Pixel want = ((x / 2 + y / 2) % 2) ? kB : kA;
            for (int c = 0; c < 4; ++c) ASSERT_EQ(box[std::size_t((y * 8 + x) * 4 + c)], want[std::size_t(c)]);
        }
    // Triangle, halved: weights 1/4, 1/2, 1/4 around each even source index
    // (index -1 reads pixel 1) give the mean of both colours, truncated:
    // (200 + 0) / 2, 255 / 2, 255 / 2, (30 + 220) / 2.
    const std::vector<UInt8> tri = Scale(src, 4, 4, 2, 2, kResampleTriangle);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(tri[std::size_t(p * 4 + 0)], 100);
        EXPECT_EQ(tri[std::size_t(p * 4 + 1)], 127);
        EXPECT_EQ(tri[std::size_t(p * 4 + 2)], 127);
        EXPECT_EQ(tri[std::size_t(p * 4 + 3)], 125);
    }
    // Triangle, doubled: even pixels copy, odd ones average their two
    // neighbours; the last column (centre 3.5) averages pixel 3 with its
    // mirror, pixel 3, so it copies. Row 0 at 8 pixels: A, AB, B, AB, A, AB, B, B.
    const std::vector<UInt8> up = Scale(src, 4, 4, 8, 8, kResampleTriangle);
    const UInt8 mid = UInt8((kA[1] + kB[1]) / 2);  // 127
    const UInt8 row0[8] = {kA[1], mid, kB[1], mid, kA[1], mid, kB[1], kB[1]};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(up[std::size_t(x * 4 + 1)], row0[x]) << "column " << x;
}

TEST(Resampling, ContributionListsMirrorAtTheEdges) {
    using pv::processing::detail::Beitragsliste;
    Beitragsliste l;
    // Triangle, 4 -> 2: list 0 reads indexes -1, 0, 1 with 1/4, 1/2, 1/4;
    // -1 is mirrored to 1.
    ASSERT_TRUE(pv::processing::detail::Beitraegebauen(l, 4, 2, kResampleTriangle, false));
    ASSERT_EQ(l.taps[0], 3);
    const SInt32 want0[3] = {1, 0, 1};
    const float weights[3] = {0.25f, 0.5f, 0.25f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(l.index[k], want0[k]);
        EXPECT_FLOAT_EQ(l.weight[k], weights[k]);
    }
    ASSERT_EQ(l.taps[1], 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(l.index[l.stride + k], 1 + k);
    pv::processing::detail::Beitraegefreigeben(l);

    // Triangle, 4 -> 8: the last list (centre 3.5) reads index 4, mirrored to 3.
    ASSERT_TRUE(pv::processing::detail::Beitraegebauen(l, 4, 8, kResampleTriangle, false));
    const SInt32* last = l.index + 7 * l.stride;
    ASSERT_EQ(l.taps[7], 2);
    EXPECT_EQ(last[0], 3);
    EXPECT_EQ(last[1], 3);
    pv::processing::detail::Beitraegefreigeben(l);

    // A source narrower than the kernel's reach: every index stays inside.
    ASSERT_TRUE(pv::processing::detail::Beitraegebauen(l, 1, 3, kResampleLanczos3, false));
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < l.taps[i]; ++k) EXPECT_EQ(l.index[i * l.stride + k], 0);
    pv::processing::detail::Beitraegefreigeben(l);
}

// Every list's weights are the kernel's values at its taps' distances,
// normalised, whatever the scale: halved and thirded (where the pixels
// inside repeat the same distances), odd shrinks and enlargements, both
// pixel positions.
TEST(Resampling, ContributionWeightsFollowTheKernelAtEveryPixel) {
    struct Case {
        int quelle, ziel, kernel;
        bool mitten;
    } cases[] = {
        {400, 200, kResampleLanczos3, true}, {300, 100, kResampleLanczos3, false}, {100, 37, kResampleLanczos3, true},
        {37, 100, kResampleMitchell, true},  {50, 100, kResampleLanczos3, false},  {90, 61, kResampleBspline, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quelle) + " -> " + std::to_string(c.ziel) + " " + kKernelName[c.kernel]);
        pv::processing::detail::Beitragsliste l;
        ASSERT_TRUE(pv::processing::detail::Beitraegebauen(l, c.quelle, c.ziel, c.kernel, c.mitten));
        const double s = double(c.ziel) / double(c.quelle);
        const double reach = pv::processing::Resamplesupport(c.kernel) / std::min(s, 1.0);
        int falsch = 0;
        for (int i = 0; i < c.ziel; ++i) {
            const double centre = c.mitten ? (i + 0.5) / s - 0.5 : i / s;
            std::vector<double> w;
            double sum = 0.0;
            for (double j = std::ceil(centre - reach); j <= std::floor(centre + reach); j += 1.0) {
                const double v = s < 1.0 ? pv::processing::Resamplekernel(c.kernel, (centre - j) * s) * s
                                         : pv::processing::Resamplekernel(c.kernel, centre - j);
                if (v != 0.0) w.push_back(v), sum += v;
            }
            if (l.taps[i] != int(w.size())) {
                ++falsch;
                continue;
            }
            for (std::size_t k = 0; k < w.size(); ++k)
                falsch += std::fabs(double(l.weight[std::size_t(i) * std::size_t(l.stride) + k]) - w[k] / sum) > 1e-6;
        }
        EXPECT_EQ(falsch, 0);
        pv::processing::detail::Beitraegefreigeben(l);
    }
}

std::vector<UInt8> RandomImage(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<UInt8> b(std::size_t(w * h * 4));
    for (UInt8& v : b) v = UInt8(rng());
    return b;
}

TEST(Resampling, SameSizeWithBoxCopiesExactly) {
    const std::vector<UInt8> src = RandomImage(37, 23, 1);
    EXPECT_EQ(Scale(src, 37, 23, 37, 23, kResampleBox), src);
}

// Every kernel at awkward ratios keeps a flat image flat (the weights of
// each list add up to 1).
TEST(Resampling, FlatImageStaysFlat) {
    const Pixel flat{17, 200, 255, 0};
    const std::vector<UInt8> src = Bytes(std::vector<Pixel>(37 * 23, flat));
    const int sizes[][2] = {{13, 29}, {61, 7}, {37, 23}, {100, 5}, {3, 2}};
    for (int k = 2; k <= 9; ++k)
        for (const auto& d : sizes) {
            SCOPED_TRACE(std::string(kKernelName[k]) + " " + std::to_string(d[0]) + " x " + std::to_string(d[1]));
            const std::vector<UInt8> got = Scale(src, 37, 23, d[0], d[1], k);
            for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], flat[i % 4]) << "byte " << i;
        }
}

// A hard edge enlarged with the kernels that ring: the undershoot next to
// the dark side is cut at 0 and the overshoot at 255 (no wrap-around).
TEST(Resampling, OvershootIsClampedNotWrapped) {
    const int w = 8;
    std::vector<UInt8> src(std::size_t(w * 4));
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) src[std::size_t(x * 4 + c)] = x < w / 2 ? 0 : 255;
    for (int k : {kResampleLanczos3, kResampleMitchell, kResampleSinc}) {
        SCOPED_TRACE(kKernelName[k]);
        const std::vector<UInt8> got = Scale(src, w, 1, w * 5, 1, k);
        bool sawZero = false, sawFull = false;
        for (int x = 0; x < w * 5; ++x) {
            const UInt8 v = got[std::size_t(x * 4 + 1)];
            if (x < 16) {
                EXPECT_LT(v, 40) << "dark side, column " << x;
            }
            if (x > 24) {
                EXPECT_GT(v, 215) << "bright side, column " << x;
            }
            sawZero |= v == 0;
            sawFull |= v == 255;
        }
        EXPECT_TRUE(sawZero);
        EXPECT_TRUE(sawFull);
    }
}

TEST(Resampling, RefusesUnknownKernelsAndBadArguments) {
    const std::vector<UInt8> src = RandomImage(4, 4, 2);
    std::vector<UInt8> work(64, 0xAB), dst(64, 0xAB);
    for (SInt32 k : {0, 1, 10, -3}) {
        EXPECT_EQ(PrvResampleImage(src.data(), work.data(), dst.data(), 4, 4, 16, 4, 4, 16, 16, k), -1) << k;
        EXPECT_EQ(dst, std::vector<UInt8>(64, 0xAB));
    }
    struct Case {
        const char* what;
        const void* s;
        void* w;
        void* d;
        SInt32 sw, sh, srb, dw, dh, wrb, drb;
    } cases[] = {
        {"no source", nullptr, work.data(), dst.data(), 4, 4, 16, 4, 4, 16, 16},
        {"no work buffer", src.data(), nullptr, dst.data(), 4, 4, 16, 4, 4, 16, 16},
        {"no destination", src.data(), work.data(), nullptr, 4, 4, 16, 4, 4, 16, 16},
        {"zero width", src.data(), work.data(), dst.data(), 0, 4, 16, 4, 4, 16, 16},
        {"negative height", src.data(), work.data(), dst.data(), 4, 4, 16, 4, -1, 16, 16},
        {"short source rows", src.data(), work.data(), dst.data(), 4, 4, 12, 4, 4, 16, 16},
        {"short work rows", src.data(), work.data(), dst.data(), 4, 4, 16, 4, 4, 8, 16},
        {"short destination rows", src.data(), work.data(), dst.data(), 4, 4, 16, 4, 4, 16, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrvResampleImage(c.s, c.w, c.d, c.sw, c.sh, c.srb, c.dw, c.dh, c.wrb, c.drb, kResampleTriangle),
                  paramErr)
            << c.what;
    EXPECT_EQ(dst, std::vector<UInt8>(64, 0xAB));
}

TEST(Resampling, ShortMemoryGivesMemFullErr) {
    const std::vector<UInt8> src = RandomImage(40, 30, 3);
    for (int after : {0, 1}) {
        pv::memory::InjectAllocationFailureAfter(after);
        SInt32 status = 0;
        Scale(src, 40, 30, 20, 15, kResampleMitchell, &status);
        pv::memory::ClearFailureInjection();
        EXPECT_EQ(status, memFullErr) << "failing after " << after << " allocations";
    }
}

TEST(Resampling, ResultDoesNotDependOnThreads) {
    const int sw = 301, sh = 173, dw = 157, dh = 311;
    const std::vector<UInt8> src = RandomImage(sw, sh, 4);
    std::vector<UInt8> reference;
    for (int threads : {1, 2, 7, 0}) {
        std::vector<UInt8> dst(std::size_t(dw * dh * 4));
        pv::processing::Resampleauftrag a;
        a.quelle = src.data();
        a.quellrowbytes = std::size_t(sw * 4);
        a.quellbreite = sw;
        a.quellhoehe = sh;
        a.ziel = dst.data();
        a.zielrowbytes = std::size_t(dw * 4);
        a.zielbreite = dw;
        a.zielhoehe = dh;
        a.kern = kResampleLanczos3;
        a.threads = threads;
        ASSERT_EQ(pv::processing::Resample(a), 0);
        if (reference.empty())
            reference = dst;
        else
            EXPECT_EQ(dst, reference) << threads << " threads";
    }
}

// The two passes straight through a whole work buffer, in single precision
// from the routine's own contribution lists: the sums the bands and their
// ring of rows must give, byte for byte.
std::vector<UInt8> TwoPassesRef(const std::vector<UInt8>& src, int sw, int sh, int dw, int dh, int k) {
    using pv::processing::detail::Beitragsliste;
    Beitragsliste quer, runter;
    EXPECT_TRUE(pv::processing::detail::Beitraegebauen(quer, sw, dw, k, false));
    EXPECT_TRUE(pv::processing::detail::Beitraegebauen(runter, sh, dh, k, false));
    auto byte = [](float v) {
        v += 1.0f / 256.0f;
        return !(v > 0.0f) ? UInt8(0) : v >= 255.0f ? UInt8(255) : UInt8(v);
    };
    std::vector<UInt8> work(std::size_t(dw * sh * 4)), dst(std::size_t(dw * dh * 4));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (int t = 0; t < quer.taps[x]; ++t)
                    sum += quer.weight[x * quer.stride + t] *
                           float(src[std::size_t((y * sw + quer.index[x * quer.stride + t]) * 4 + c)]);
                work[std::size_t((y * dw + x) * 4 + c)] = byte(sum);
            }
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (int t = 0; t < runter.taps[y]; ++t)
                    sum += runter.weight[y * runter.stride + t] *
                           float(work[std::size_t((runter.index[y * runter.stride + t] * dw + x) * 4 + c)]);
                dst[std::size_t((y * dw + x) * 4 + c)] = byte(sum);
            }
    pv::processing::detail::Beitraegefreigeben(quer);
    pv::processing::detail::Beitraegefreigeben(runter);
    return dst;
}

// Destination rows are made in bands from a ring of work rows: many bands,
// rings of a few rows and of hundreds, mirrored edges at the top and the
// bottom, on one thread and on several, give the bytes of two whole passes.
TEST(Resampling, BandsGiveTheBytesOfTwoWholePasses) {
    struct Case {
        int sw, sh, dw, dh, kernel;
    } cases[] = {
        {120, 200, 60, 100, kResampleLanczos3},  // halved
        {97, 53, 300, 170, kResampleMitchell},   // enlarged
        {400, 333, 37, 29, kResampleLanczos3},   // a tenth: long taps down
        {50, 40, 50, 40, kResampleBox},          // the same size
        {13, 300, 7, 17, kResampleTriangle},     // tall and narrow
        {5, 3, 19, 64, kResampleSinc},           // smaller than the reach
        {64, 90, 33, 91, kResampleBspline},      // one row more, half as wide
    };
    for (const Case& c : cases) {
        const std::vector<UInt8> src = RandomImage(c.sw, c.sh, unsigned(c.sw * 7 + c.dh));
        const std::vector<UInt8> want = TwoPassesRef(src, c.sw, c.sh, c.dw, c.dh, c.kernel);
        for (int threads : {1, 3, -1, -3}) {
            // Negative: one thread, the sums four lanes wide; 3 and -3 keep
            // the destination's first bytes.
            pv::processing::detail::Breitesummen(threads >= 0);
            const bool behalten = threads == 3 || threads == -3;
            SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " + std::to_string(c.dw) + "x" +
                         std::to_string(c.dh) + " " + kKernelName[c.kernel] + ", " + std::to_string(threads) +
                         " threads");
            std::vector<UInt8> dst(want.size(), 0xAB);
            pv::processing::Resampleauftrag a;
            a.quelle = src.data();
            a.quellrowbytes = std::size_t(c.sw * 4);
            a.quellbreite = c.sw;
            a.quellhoehe = c.sh;
            a.ziel = dst.data();
            a.zielrowbytes = std::size_t(c.dw * 4);
            a.zielbreite = c.dw;
            a.zielhoehe = c.dh;
            a.kern = c.kernel;
            a.threads = std::max(threads, 1);
            a.byte0behalten = behalten;
            const SInt32 status = pv::processing::Resample(a);
            pv::processing::detail::Breitesummen(true);
            ASSERT_EQ(status, 0);
            std::size_t differ = 0;
            for (std::size_t i = 0; i < want.size(); ++i) differ += dst[i] != (behalten && i % 4 == 0 ? 0xAB : want[i]);
            EXPECT_EQ(differ, 0u);
        }
    }
}

// The pixel-centre form used by the drawing services: a 2 x 1 image
// doubled with the triangle puts the input pixels at positions 0.25 and 0.75
// of the output, so the middle pixels blend 3 : 1.
TEST(Resampling, PixelCentresAndKeptFirstByte) {
    const std::vector<UInt8> src = {9, 0, 0, 0, 9, 200, 100, 40};
    std::vector<UInt8> dst(16, 77);
    pv::processing::Resampleauftrag a;
    a.quelle = src.data();
    a.quellrowbytes = 8;
    a.quellbreite = 2;
    a.quellhoehe = 1;
    a.ziel = dst.data();
    a.zielrowbytes = 16;
    a.zielbreite = 4;
    a.zielhoehe = 1;
    a.kern = kResampleTriangle;
    a.pixelmitten = true;
    a.byte0behalten = true;
    ASSERT_EQ(pv::processing::Resample(a), 0);
    const std::vector<UInt8> want = {77, 0, 0, 0, 77, 50, 25, 10, 77, 150, 75, 30, 77, 200, 100, 40};
    EXPECT_EQ(dst, want);
}

}  // namespace
