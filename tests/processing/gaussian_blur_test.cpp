// The Gaussian blur of the unsharp mask and the local contrast: its kernel,
// the blur and the unsharp mask judged against ImageMagick's
// -gaussian-blur and -unsharp inside the image, the combination formulas,
// rectangles and the edge cases of sizes and radii.
#include "processing/GaussianBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "raw_pixels.h"
#include "support/external_tools.h"

namespace {

namespace fs = std::filesystem;

// A 32-bit buffer and its bytes (alpha, red, green, blue per pixel).
struct Puffer {
    GWorldPtr gw = nullptr;
    SInt32 w = 0, h = 0;
    Puffer(SInt32 breite, SInt32 hoehe, const std::vector<UInt8>& argb) : w(breite), h(hoehe) {
        EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), 0);
        PrvLockGWorld(gw);
        Schreiben(argb);
    }
    ~Puffer() {
        PrvUnlockGWorld(gw);
        PrvDisposeGWorld(&gw);
    }
    Puffer(const Puffer&) = delete;
    Puffer& operator=(const Puffer&) = delete;
    void Schreiben(const std::vector<UInt8>& argb) {
        for (SInt32 y = 0; y < h; ++y)
            std::copy_n(argb.begin() + std::ptrdiff_t(y) * w * 4, w * 4, pvtest::Zeile(gw, y));
    }
    std::vector<UInt8> Lesen() const {
        std::vector<UInt8> v;
        for (SInt32 y = 0; y < h; ++y) v.insert(v.end(), pvtest::Zeile(gw, y), pvtest::Zeile(gw, y) + w * 4);
        return v;
    }
};

std::vector<UInt8> Zufall(SInt32 w, SInt32 h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<UInt8> v(std::size_t(w) * h * 4);
    for (UInt8& b : v) b = UInt8(rng());
    return v;
}

// The blur alone: amount -1 turns h + (h - b) * amount into b.
std::vector<UInt8> Weichgezeichnet(SInt32 w, SInt32 h, const std::vector<UInt8>& argb, double radius,
                                   SInt32 x1 = 0, SInt32 x2 = -1, SInt32 y1 = 0, SInt32 y2 = -1) {
    Puffer q(w, h, argb), z(w, h, std::vector<UInt8>(std::size_t(w) * h * 4, 0));
    EXPECT_EQ(PrvUnsharpRegion(q.gw, z.gw, w, h, 4, radius, -1.0, 0, x1, x2 < 0 ? w : x2, y1, y2 < 0 ? h : y2,
                               nullptr, 0),
              noErr);
    return z.Lesen();
}

// ---- ImageMagick as the judge

class GegenImageMagick : public testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        ordner_ = fs::temp_directory_path() / ("pv-gauss-" + std::to_string(getpid()));
        fs::create_directories(ordner_);
        // A seeded plasma: smooth areas and fine detail.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "96x72", "-seed", "31", "plasma:fractal",
                                        "-depth", "8", "rgb:" + (ordner_ / "ein.rgb").string()}));
        rgb_ = pvtool::Lesen(ordner_ / "ein.rgb");
        ASSERT_EQ(rgb_.size(), std::size_t(kW * kH * 3));
        for (std::size_t i = 0; i < rgb_.size(); i += 3) argb_.insert(argb_.end(), {255, rgb_[i], rgb_[i + 1], rgb_[i + 2]});
    }
    void TearDown() override {
        std::error_code e;
        if (!ordner_.empty()) fs::remove_all(ordner_, e);
    }
    // ImageMagick's result of the operator on the input, as RGB bytes.
    std::vector<UInt8> Magick(const std::vector<std::string>& operation) {
        std::vector<std::string> a = {pvtool::kConvert, "-size", "96x72", "-depth", "8",
                                      "rgb:" + (ordner_ / "ein.rgb").string()};
        a.insert(a.end(), operation.begin(), operation.end());
        a.insert(a.end(), {"-depth", "8", "rgb:" + (ordner_ / "aus.rgb").string()});
        EXPECT_TRUE(pvtool::Ausfuehren(a));
        return pvtool::Lesen(ordner_ / "aus.rgb");
    }
    // Largest difference of the colour bytes at least `rand` pixels inside;
    // bytes for which `auslassen(i)` (the index into `rgb`) holds are left out.
    template <typename Auslassen>
    static int Abstand(const std::vector<UInt8>& argb, const std::vector<UInt8>& rgb, int rand, Auslassen auslassen) {
        int groesste = 0;
        for (int y = rand; y < kH - rand; ++y)
            for (int x = rand; x < kW - rand; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = std::size_t(y * kW + x) * 3 + std::size_t(c);
                    if (auslassen(i)) continue;
                    groesste = std::max(groesste, std::abs(int(argb[std::size_t(y * kW + x) * 4 + 1 + std::size_t(c)]) -
                                                           int(rgb[i])));
                }
        return groesste;
    }
    static int Abstand(const std::vector<UInt8>& argb, const std::vector<UInt8>& rgb, int rand) {
        return Abstand(argb, rgb, rand, [](std::size_t) { return false; });
    }
    // Our radius r in ImageMagick's terms: sigma r + 1, kernel radius
    // ceil(2 (r + 1) - 0.5).
    static std::string Geometrie(double r) {
        const double s = r + 1;
        char text[64];
        std::snprintf(text, sizeof text, "%dx%g", int(std::ceil(2 * s - 0.5)), s);
        return text;
    }
    static constexpr int kW = 96, kH = 72;
    fs::path ordner_;
    std::vector<UInt8> rgb_, argb_;
};

TEST_F(GegenImageMagick, BlurMatchesGaussianBlurInside) {
    for (double r : {0.0, 0.5, 1.0, 2.5, 6.0, 10.0}) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        const std::vector<UInt8> unser = Weichgezeichnet(kW, kH, argb_, r);
        const std::vector<UInt8> magick = Magick({"-gaussian-blur", Geometrie(r)});
        ASSERT_EQ(magick.size(), rgb_.size());
        EXPECT_LE(Abstand(unser, magick, int(std::ceil(2 * (r + 1) - 0.5))), 2);
        for (std::size_t i = 0; i < unser.size(); i += 4) ASSERT_EQ(unser[i], 255) << "opaque stays opaque";
    }
}

TEST_F(GegenImageMagick, UnsharpMaskMatchesUnsharpInside) {
    struct Fall {
        double radius, prozent, schwelle;
    };
    for (const Fall& f : {Fall{0.0, 100, 0}, Fall{1.0, 50, 0}, Fall{2.0, 150, 8}, Fall{5.0, 80, 20}}) {
        SCOPED_TRACE(testing::Message() << "radius " << f.radius << " amount " << f.prozent << " threshold "
                                        << f.schwelle);
        Puffer p(kW, kH, argb_);
        ASSERT_EQ(Truecolorunsharpmask(p.gw, f.radius * 100, f.prozent, f.schwelle), noErr);
        char extra[64];
        std::snprintf(extra, sizeof extra, "+%g+%g", f.prozent / 100, f.schwelle / 255);
        const std::vector<UInt8> magick = Magick({"-unsharp", Geometrie(f.radius) + extra});
        const std::vector<UInt8> unscharf = Magick({"-gaussian-blur", Geometrie(f.radius)});
        // Our blur is rounded to bytes before the difference is amplified,
        // and the result truncated: a level of blur becomes 1 + amount. Bytes
        // whose doubled difference to the blur lies within 2 levels of the
        // threshold may fall on either side of it and are left out.
        const int toleranz = 2 + int(std::ceil(f.prozent / 100 * 1.5));
        auto amrand = [&](std::size_t i) {
            return f.schwelle > 0 && std::abs(std::abs(2 * (int(rgb_[i]) - int(unscharf[i]))) - int(f.schwelle)) <= 2;
        };
        EXPECT_LE(Abstand(p.Lesen(), magick, int(std::ceil(2 * (f.radius + 1) - 0.5)), amrand), toleranz);
    }
}

// ---- The kernel and the formulas

TEST(GaussianBlur, KernelTapsSymmetryAndSum) {
    struct Fall {
        double radius;
        std::size_t taps;
    };
    for (const Fall& f : {Fall{0, 5}, Fall{1, 9}, Fall{-1, 9}, Fall{0.2, 5}, Fall{0.3, 7}, Fall{10, 45}}) {
        SCOPED_TRACE(f.radius);
        const std::vector<double> w = pv::processing::Gausskern(f.radius);
        ASSERT_EQ(w.size(), f.taps);
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-12);
        for (std::size_t i = 0; i < w.size(); ++i) EXPECT_DOUBLE_EQ(w[i], w[w.size() - 1 - i]);
        for (std::size_t i = w.size() / 2; i + 1 < w.size(); ++i) EXPECT_GT(w[i], w[i + 1]) << "falls off from the centre";
    }
    // Against the Gaussian itself: each tap near the density at its offset
    // (the outermost taps cover only the half of their pixel within the
    // reach of two standard deviations).
    const std::vector<double> w = pv::processing::Gausskern(3);  // sigma 4
    const double s = 4;
    double summe = 0;
    for (int i = -8; i <= 8; ++i) summe += std::exp(-i * i / (2 * s * s)) * (std::abs(i) == 8 ? 0.5 : 1.0);
    for (int i = -8; i <= 8; ++i)
        EXPECT_NEAR(w[std::size_t(i + 8)], std::exp(-i * i / (2 * s * s)) * (std::abs(i) == 8 ? 0.5 : 1.0) / summe,
                    1e-3);
    EXPECT_TRUE(pv::processing::Gausskern(std::nan("")).empty());
}

TEST(GaussianBlur, CombinationFormulasOnTheBlur) {
    const SInt32 w = 23, h = 17;
    const std::vector<UInt8> ein = Zufall(w, h, 207);
    const std::vector<UInt8> b = Weichgezeichnet(w, h, ein, 1.5);
    struct Fall {
        double staerke;
        SInt32 schwelle, modus;
    };
    for (const Fall& f : {Fall{0.0, 0, 0}, Fall{1.0, 0, 0}, Fall{2.5, 10, 0}, Fall{1.0, 255, 0}, Fall{1.0, 0, 1},
                          Fall{3.0, 0, 1}, Fall{0.5, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << f.staerke << " " << f.schwelle << " " << f.modus);
        Puffer q(w, h, ein), z(w, h, std::vector<UInt8>(ein.size(), 0));
        ASSERT_EQ(PrvUnsharpRegion(q.gw, z.gw, w, h, 4, 1.5, f.staerke, f.schwelle, 0, w, 0, h, nullptr, f.modus),
                  noErr);
        const std::vector<UInt8> aus = z.Lesen();
        for (std::size_t i = 0; i < ein.size(); ++i) {
            const int hb = ein[i], bb = b[i];
            double r;
            if (f.modus == 0) {
                const int d = std::abs(2 * (hb - bb)) < f.schwelle ? 0 : hb - bb;
                r = std::trunc(hb + d * f.staerke);
            } else {
                const int e = std::abs(hb - bb);
                r = double((e * int(hb * f.staerke) + hb * (255 - e)) / 255);
            }
            ASSERT_EQ(int(aus[i]), int(std::clamp(r, 0.0, 255.0))) << "byte " << i;
        }
        if (f.staerke == 0.0 && f.modus == 0) {
            EXPECT_EQ(aus, ein) << "amount 0 returns the source";
        }
    }
    EXPECT_EQ(Zufall(w, h, 207), ein);
}

// A rectangle is blurred by itself (its borders renormalised, not taken from
// outside), pixels outside it are not touched, and rectangles narrower than
// the kernel still blur.
TEST(GaussianBlur, RectanglesAndNarrowLines) {
    const SInt32 w = 40, h = 30;
    const std::vector<UInt8> ein = Zufall(w, h, 12);
    const std::vector<UInt8> leer(ein.size(), 7);
    Puffer q(w, h, ein), z(w, h, leer);
    ASSERT_EQ(PrvUnsharpRegion(q.gw, z.gw, w, h, 4, 2.0, -1.0, 0, 5, 9, 3, 28, nullptr, 0), noErr);
    const std::vector<UInt8> aus = z.Lesen();
    // The same rectangle cut out and blurred as a whole image of 4 x 25.
    std::vector<UInt8> ausschnitt;
    for (int y = 3; y < 28; ++y)
        ausschnitt.insert(ausschnitt.end(), ein.begin() + (y * w + 5) * 4, ein.begin() + (y * w + 9) * 4);
    const std::vector<UInt8> erwartet = Weichgezeichnet(4, 25, ausschnitt, 2.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                const std::size_t i = std::size_t(y * w + x) * 4 + c;
                if (x >= 5 && x < 9 && y >= 3 && y < 28) {
                    ASSERT_EQ(aus[i], erwartet[std::size_t((y - 3) * 4 + x - 5) * 4 + c]) << x << "," << y;
                } else {
                    ASSERT_EQ(aus[i], 7) << "outside " << x << "," << y;
                }
            }
    // Narrower than the kernel, the blur still smooths: a line of 3 pixels
    // 0, 255, 0 at radius 5 comes out nearly flat.
    const std::vector<UInt8> linie = {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0};
    const std::vector<UInt8> glatt = Weichgezeichnet(3, 1, linie, 5.0);
    for (UInt8 v : glatt) EXPECT_NEAR(int(v), 85, 6);
}

TEST(GaussianBlur, TinyImagesZeroAndHugeRadii) {
    for (double r : {0.0, 1.0, 1e3, 1e9, 1e300, -4.0}) {
        SCOPED_TRACE(r);
        const std::vector<UInt8> eins = {10, 20, 30, 40};
        EXPECT_EQ(Weichgezeichnet(1, 1, eins, r), eins) << "a single pixel is its own blur";
        // A huge radius averages a small image almost evenly.
        const std::vector<UInt8> ein = Zufall(9, 7, 3);
        const std::vector<UInt8> aus = Weichgezeichnet(9, 7, ein, r);
        if (r >= 1e3) {
            for (int c = 0; c < 4; ++c) {
                double mittel = 0;
                for (std::size_t i = std::size_t(c); i < ein.size(); i += 4) mittel += ein[i];
                mittel /= 63;
                for (std::size_t i = std::size_t(c); i < aus.size(); i += 4) EXPECT_NEAR(aus[i], mittel, 1.0);
            }
        }
    }
}

TEST(GaussianBlur, RefusesBadArgumentsAndLeavesOtherDepths) {
    const std::vector<UInt8> ein = Zufall(8, 8, 1);
    Puffer q(8, 8, ein), z(8, 8, ein), klein(4, 4, Zufall(4, 4, 2));
    EXPECT_EQ(PrvUnsharpRegion(q.gw, z.gw, 8, 8, 4, 1, 1, 0, 0, 9, 0, 8, nullptr, 0), paramErr);
    EXPECT_EQ(PrvUnsharpRegion(q.gw, z.gw, 8, 8, 4, 1, 1, 0, -1, 8, 0, 8, nullptr, 0), paramErr);
    EXPECT_EQ(PrvUnsharpRegion(q.gw, klein.gw, 8, 8, 4, 1, 1, 0, 0, 8, 0, 8, nullptr, 0), paramErr);
    EXPECT_EQ(PrvUnsharpRegion(q.gw, z.gw, 8, 8, 3, 1, 1, 0, 0, 8, 0, 8, nullptr, 0), paramErr);
    EXPECT_EQ(PrvUnsharpRegion(q.gw, z.gw, 8, 8, 4, std::nan(""), 1, 0, 0, 8, 0, 8, nullptr, 0), paramErr);
    EXPECT_EQ(PrvUnsharpRegion(q.gw, z.gw, 8, 8, 4, 1, 1, 0, 4, 4, 0, 8, nullptr, 0), noErr) << "empty rectangle";
    EXPECT_EQ(z.Lesen(), ein);

    GWorldPtr acht = nullptr;
    ASSERT_EQ(PrvNewGWorld(&acht, 5, 5, 8, nullptr), 0);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 5; ++x) pvtest::Rohwertsetzen(acht, x, y, UInt32((x * 50 + y * 7) & 255));
    EXPECT_EQ(Truecolorunsharpmask(acht, 300, 200, 0), noErr);
    EXPECT_EQ(Truecolorenhancelocalcontrast(acht, 300, 200), noErr);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(pvtest::Rohwert(acht, x, y), UInt32((x * 50 + y * 7) & 255));
    PrvDisposeGWorld(&acht);
}

TEST(GaussianBlur, NoMemoryForTheWorkingLinesLeavesTheImage) {
    const std::vector<UInt8> ein = Zufall(30, 20, 5);
    Puffer p(30, 20, ein);
    pv::memory::InjectAllocationFailureAfter(0);
    const OSErr a = Truecolorunsharpmask(p.gw, 200, 100, 0);
    const OSErr b = Truecolorenhancelocalcontrast(p.gw, 200, 100);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(a, memFullErr);
    EXPECT_EQ(b, memFullErr);
    EXPECT_EQ(p.Lesen(), ein);
    EXPECT_EQ(Truecolorunsharpmask(p.gw, 200, 100, 0), noErr);
    EXPECT_NE(p.Lesen(), ein);
}

}  // namespace
