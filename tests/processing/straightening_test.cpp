// The straightening calculation: exact fits through four pairs, refusals of
// point sets that fix no transformation, and a checkerboard distorted by
// ImageMagick that the fitted map brings back to its squares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "processing/Straightening.h"
#include "support/external_tools.h"

namespace fs = std::filesystem;

namespace {

struct Punkt {
    long double x, y;
};

OSErr Rechnen(const std::vector<std::pair<Punkt, Punkt>>& paare) {
    Inizializzacalcoloraddizzamento();
    for (const auto& [q, z] : paare) EXPECT_TRUE(Aggiungicoordinate(q.x, q.y, z.x, z.y));
    return Calcolaraddrizzamento();
}

TEST(Straightening, FourPairsFitExactly) {
    ASSERT_EQ(Rechnen({{{0, 0}, {0, 0}}, {{1, 0}, {1, 0}}, {{1, 1}, {1, 1}}, {{0, 1}, {0, 1}}}), noErr);
    const long double identitaet[8] = {1, 0, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(double(Xc[i]), double(identitaet[i]), 1e-12) << "c" << i;

    // The unskew tool's use: marked corners to a rectangle at (5000, 5000).
    const std::vector<std::pair<Punkt, Punkt>> faelle[] = {
        {{{10, 10}, {5000, 5000}}, {{90, 20}, {5080, 5000}}, {{70, 60}, {5080, 5050}}, {{30, 60}, {5000, 5050}}},
        {{{0, 0}, {0, 0}}, {{400, 0}, {300, 0}}, {{300, 200}, {300, 200}}, {{100, 200}, {0, 200}}},
        {{{-5, 3}, {1, 1}}, {{7, -2}, {2, 1}}, {{9, 8}, {2, 2}}, {{-1, 6}, {1, 2}}},
    };
    for (const auto& paare : faelle) {
        ASSERT_EQ(Rechnen(paare), noErr);
        for (const auto& [q, z] : paare) {
            long double x = 0, y = 0;
            ASSERT_TRUE(Raddrizzacoordinate(q.x, q.y, x, y));
            EXPECT_NEAR(double(x), double(z.x), 1e-9);
            EXPECT_NEAR(double(y), double(z.y), 1e-9);
        }
    }
}

TEST(Straightening, RefusesPointsThatFixNoTransformation) {
    const std::vector<std::pair<Punkt, Punkt>> gut{{{0, 0}, {0, 0}}, {{1, 0}, {2, 0}}, {{1, 1}, {2, 2}}, {{0, 1}, {0, 2}}};
    struct Fall {
        const char* was;
        std::vector<std::pair<Punkt, Punkt>> paare;
    };
    const Fall faelle[] = {
        {"three pairs", {gut[0], gut[1], gut[2]}},
        {"two coincident source points", {gut[0], gut[1], {{1, 0}, {2, 2}}, gut[3]}},
        {"three collinear source points", {gut[0], {{1, 1}, {2, 0}}, {{2, 2}, {2, 2}}, gut[3]}},
        {"three collinear target points", {gut[0], gut[1], {{1, 1}, {4, 0}}, gut[3]}},
        {"all points on one line, more pairs", {{{0, 0}, {0, 0}}, {{1, 1}, {1, 1}}, {{2, 2}, {2, 2}}, {{3, 3}, {3, 3}}, {{4, 4}, {4, 4}}}},
        {"all points the same", {{{5, 5}, {0, 0}}, {{5, 5}, {1, 0}}, {{5, 5}, {1, 1}}, {{5, 5}, {0, 1}}}},
    };
    ASSERT_EQ(Rechnen(gut), noErr);
    long double vorher[8];
    std::copy(Xc, Xc + 8, vorher);
    for (const Fall& f : faelle) {
        EXPECT_EQ(Rechnen(f.paare), paramErr) << f.was;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(Xc[i], vorher[i]) << f.was << ": the last result stays";
    }
    // A new start forgets the earlier pairs; the seventeenth pair is refused.
    Inizializzacalcoloraddizzamento();
    EXPECT_EQ(Calcolaraddrizzamento(), paramErr);
    for (int i = 0; i < kRaddrizzamentomassimo; ++i) EXPECT_TRUE(Aggiungicoordinate(i, i * i, i, i));
    EXPECT_FALSE(Aggiungicoordinate(1, 2, 3, 4));
}

// More pairs than four: the least-squares fit of points that a projective
// map does take onto each other is that map.
TEST(Straightening, LeastSquaresThroughConsistentPairs) {
    const long double c[8] = {1.2L, 0.1L, -0.2L, 0.9L, 15, -7, 0.001L, -0.0005L};
    Inizializzacalcoloraddizzamento();
    for (int i = 0; i < 9; ++i) {
        const long double x = (i % 3) * 50 + 3, y = (i / 3) * 40 - 11;
        const long double d = c[6] * x + c[7] * y + 1;
        ASSERT_TRUE(Aggiungicoordinate(x, y, (c[0] * x + c[2] * y + c[4]) / d, (c[1] * x + c[3] * y + c[5]) / d));
    }
    ASSERT_EQ(Calcolaraddrizzamento(), noErr);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(double(Xc[i]), double(c[i]), 1e-9) << "c" << i;
}

// Reads a binary PPM (P6, maxval 255) as grey values.
std::vector<int> Grau(const std::vector<UInt8>& b, int& breite, int& hoehe) {
    std::size_t pos = 0;
    auto wort = [&]() {
        while (pos < b.size() && std::isspace(b[pos])) ++pos;
        std::string t;
        while (pos < b.size() && !std::isspace(b[pos])) t += char(b[pos++]);
        return t;
    };
    if (wort() != "P6") return {};
    breite = std::stoi(wort());
    hoehe = std::stoi(wort());
    if (wort() != "255") return {};
    ++pos;
    std::vector<int> g(std::size_t(breite * hoehe));
    if (b.size() < pos + 3 * g.size()) return {};
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = (b[pos + 3 * i] + b[pos + 3 * i + 1] + b[pos + 3 * i + 2]) / 3;
    return g;
}

// A checkerboard of 8 x 8 squares of 10 pixels, at (20, 20) in a white
// 120 x 120 image, distorted by ImageMagick's perspective distortion; the
// four corners it moved to are the marked corners. The map fitted from the
// rectangle's corners to them, sampled at every output pixel, gives the
// squares back: every pixel away from a square's edge has its square's
// colour, and the corners come back within a pixel.
TEST(Straightening, UndistortsACheckerboard) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    char tmpl[] = "/tmp/pv-unskew-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string ordner = tmpl;
    std::string ppm = "P6\n120 120\n255\n";
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool brett = x >= 20 && x < 100 && y >= 20 && y < 100;
            const bool schwarz = brett && ((x - 20) / 10 + (y - 20) / 10) % 2 == 0;
            ppm.append(3, schwarz ? char(0) : char(255));
        }
    pvtool::Schreiben(ordner + "/brett.ppm", std::vector<UInt8>(ppm.begin(), ppm.end()));
    const Punkt markiert[4] = {{31, 14}, {108, 33}, {96, 111}, {9, 88}};
    const Punkt rechteck[4] = {{0, 0}, {80, 0}, {80, 80}, {0, 80}};
    std::string argumente;
    const Punkt brett[4] = {{20, 20}, {100, 20}, {100, 100}, {20, 100}};
    for (int i = 0; i < 4; ++i)
        argumente += std::to_string(int(brett[i].x)) + "," + std::to_string(int(brett[i].y)) + " " +
                     std::to_string(int(markiert[i].x)) + "," + std::to_string(int(markiert[i].y)) + " ";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ordner + "/brett.ppm", "-virtual-pixel", "white", "-filter",
                                    "point", "-distort", "Perspective", argumente, ordner + "/schief.ppm"}));
    int breite = 0, hoehe = 0;
    const std::vector<int> schief = Grau(pvtool::Lesen(ordner + "/schief.ppm"), breite, hoehe);
    fs::remove_all(ordner);
    ASSERT_EQ(schief.size(), std::size_t(120 * 120));

    Inizializzacalcoloraddizzamento();
    for (int i = 0; i < 4; ++i) Aggiungicoordinate(rechteck[i].x, rechteck[i].y, markiert[i].x, markiert[i].y);
    ASSERT_EQ(Calcolaraddrizzamento(), noErr);
    for (int i = 0; i < 4; ++i) {
        long double x = 0, y = 0;
        ASSERT_TRUE(Raddrizzacoordinate(rechteck[i].x, rechteck[i].y, x, y));
        EXPECT_NEAR(double(x), double(markiert[i].x), 1e-9);
        EXPECT_NEAR(double(y), double(markiert[i].y), 1e-9);
    }
    int falsch = 0;
    for (int v = 0; v < 80; ++v)
        for (int u = 0; u < 80; ++u) {
            long double x = 0, y = 0;
            ASSERT_TRUE(Raddrizzacoordinate(u + 0.5L, v + 0.5L, x, y));
            const int px = int(std::floor(x)), py = int(std::floor(y));
            ASSERT_TRUE(px >= 0 && px < 120 && py >= 0 && py < 120) << u << "," << v;
            const bool schwarz = schief[std::size_t(py * 120 + px)] < 128;
            const bool soll = (u / 10 + v / 10) % 2 == 0;
            // Within a pixel of a square's edge either colour is right.
            auto amrand = [](int k) { return k % 10 == 0 || k % 10 == 9; };
            if (schwarz != soll && !amrand(u) && !amrand(v)) ++falsch;
        }
    EXPECT_EQ(falsch, 0);
    // The corner squares' outer corner pixels have their colours: black at
    // the top left and bottom right, white at the others.
    auto farbe = [&](int u, int v) {
        long double x = 0, y = 0;
        Raddrizzacoordinate(u + 0.5L, v + 0.5L, x, y);
        return schief[std::size_t(int(std::floor(y)) * 120 + int(std::floor(x)))] < 128;
    };
    EXPECT_TRUE(farbe(1, 1));
    EXPECT_TRUE(farbe(78, 78));
    EXPECT_FALSE(farbe(78, 1));
    EXPECT_FALSE(farbe(1, 78));
}

}  // namespace
