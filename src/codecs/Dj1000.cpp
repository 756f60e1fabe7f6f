// DJ1000 demosaic: a horizontal estimate refined three times, the colours
// separated from the mosaic of each 2 x 2 cell, gains and a saturation
// boost, automatic black and white levels, and a square-root output curve.
// Divisions by zero (a black neighbourhood) give 0.
#include "codecs/Dj1000.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using pv::dj1000::kSchritt;
using pv::dj1000::kZeilen;

// Both bounds are inclusive: 500 columns by 241 rows, so that rows y - 1 and y + 1 exist
// throughout.
constexpr SInt32 kLinks = 10, kRechts = 509, kOben = 1, kUnten = 241;

double Dj1000teilen(double a, double b) { return b != 0 ? a / b : 0; }

}  // namespace

void Dj1000Interpolate(const UInt8* roh, SInt16* rot, SInt16* gruen, SInt16* blau, SInt16* arbeit) {
    auto d = [&](SInt32 y, SInt32 x) { return SInt32(roh[y * kSchritt + x]); };
    // The work plane holds values up to 255 x 64 and more: kept as 32-bit
    // values here, stored back clamped.
    std::vector<SInt32> w(std::size_t(kZeilen) * kSchritt, 0);
    auto W = [&](SInt32 y, SInt32 x) -> SInt32& { return w[std::size_t(y) * kSchritt + std::size_t(x)]; };
    for (SInt32 y = 0; y < kZeilen; ++y) {
        // The end columns take their inner neighbour at full weight; the others average two, so
        // 100 and 120 give 220 * 32 = 7040, or 110 * 64.
        W(y, kLinks) = d(y, kLinks + 1) * 64;
        W(y, kRechts) = d(y, kRechts - 1) * 64;
        for (SInt32 x = kLinks + 1; x < kRechts; ++x) W(y, x) = (d(y, x - 1) + d(y, x + 1)) * 32;
    }
    // Each pass works in place, odd columns first, so the even ones already use the new values.
    // The factor 2048 is 64 * 64 / 2: a flat row of 100 holds 6400 and gets (1/64 + 1/64) * 100 *
    // 2048 = 6400 again. Rows 0 and 242 are refined too, because the vertical step reads them.
    for (SInt32 y = 0; y < kZeilen; ++y)
        for (int durchgang = 0; durchgang < 3; ++durchgang)
            for (SInt32 anfang : {kLinks + 1, kLinks + 2})
                for (SInt32 x = anfang; x < kRechts; x += 2)
                    W(y, x) = SInt32((Dj1000teilen(d(y, x - 1), W(y, x - 1)) + Dj1000teilen(d(y, x + 1), W(y, x + 1))) *
                                         d(y, x) * 2048 +
                                     0.5);
    std::vector<double> R(w.size(), 0), G(w.size(), 0), B(w.size(), 0);
    for (SInt32 y = kOben; y <= kUnten; ++y)
        for (SInt32 x = kLinks; x <= kRechts; ++x) {
            const double h = d(y, x) * 64.0, v = W(y, x);
            const double P = d(y - 1, x) * 64.0, Pt = P + W(y - 1, x), N = d(y + 1, x) * 64.0, Nt = N + W(y + 1, x);
            // Estimates the vertical neighbour: the column's share of the sample pairs above and
            // below, applied to this row's pair h + v. The first and last rows use the inner row
            // only.
            double l;
            if (y == kOben) l = std::floor(Dj1000teilen(N, Nt) * (h + v) + 0.5);
            else if (y == kUnten) l = std::floor(Dj1000teilen(P, Pt) * (h + v) + 0.5);
            else l = std::floor((Dj1000teilen(P, Pt) + Dj1000teilen(N, Nt)) * (h + v) * 0.5 + 0.5);
            const SInt64 li = SInt64(l), hi = SInt64(h), vi = SInt64(v);
            // Solves for the colours, taking the cell as 2r+g+b, 2g+b in even rows and r+2g,
            // r+g+2b in odd ones. At an even row and column, colours 10, 20, 30 mean h = 70, v =
            // 70, l = 50, which give A = 10, Bb = 20, K = 30.
            const SInt64 A = (li - 2 * (vi - hi)) / 5, Bb = (li - A) / 2, K = vi - 2 * Bb, T = (3 * vi - li - hi) / 5;
            SInt64 r, g, b;
            if (y % 2 == 0 && x % 2 == 0) r = A, g = Bb, b = K;
            else if (y % 2 == 0) { const SInt64 O = hi + 2 * T - vi; r = T, g = O, b = hi - 2 * O; }
            else if (x % 2 == 0) { const SInt64 O = (hi + vi - li - T) / 2; g = O, r = hi - 2 * O, b = T; }
            else r = K, g = Bb, b = A;
            const std::size_t i = std::size_t(y) * kSchritt + std::size_t(x);
            double kr = std::max<SInt64>(r, 0) * 0.64, kg = std::max<SInt64>(g, 0) * 0.58, kb = std::max<SInt64>(b, 0) * 1.0;
            const double s = 1.5;
            const double y0 = 0.476 * kr + 0.299 * kg + 0.175 * kb;
            double* c[3] = {&kr, &kg, &kb};
            // Sorting pointers lets the boost write back to kr, kg and kb in place. The smallest
            // colour stays and the others move away from it.
            std::sort(c, c + 3, [](const double* a, const double* b) { return *a < *b; });
            *c[1] = *c[0] + (*c[1] - *c[0]) * std::sqrt(s);
            *c[2] = *c[0] + (*c[2] - *c[0]) * s;
            const double y1 = 0.476 * kr + 0.299 * kg + 0.175 * kb;
            // Restores the weighted brightness from before the boost.
            const double f = Dj1000teilen(y0, y1);
            R[i] = std::floor(kr * f + 0.5), G[i] = std::floor(kg * f + 0.5), B[i] = std::floor(kb * f + 0.5);
        }
    // Levels: 3 per cent of the pixels at each end.
    // Found per file, never kept: a file's picture must not depend on the files opened before it.
    double m = 0;
    for (SInt32 y = kOben; y <= kUnten; ++y)
        for (SInt32 x = kLinks; x <= kRechts; ++x) {
            const std::size_t i = std::size_t(y) * kSchritt + std::size_t(x);
            m = std::max({m, R[i], G[i], B[i]});
        }
    // 241 * 500 * 3 / 100 = 3615 pixels.
    const SInt64 grenze = SInt64(kUnten - kOben + 1) * (kRechts - kLinks + 1) * 3 / 100;
    double schwarz = 0, weiss = 1;
    if (m > 0) {
        std::vector<SInt64> klein(4098, 0), gross(4098, 0);
        for (SInt32 y = kOben; y <= kUnten; ++y)
            for (SInt32 x = kLinks; x <= kRechts; ++x) {
                const std::size_t i = std::size_t(y) * kSchritt + std::size_t(x);
                // The + 1 leaves bin 0 empty and puts m itself in bin 4097. Black is judged by a
                // pixel's smallest colour, white by its largest.
                ++klein[std::min<std::size_t>(std::size_t(std::min({R[i], G[i], B[i]}) * 4096 / m) + 1, 4097)];
                ++gross[std::min<std::size_t>(std::size_t(std::max({R[i], G[i], B[i]}) * 4096 / m) + 1, 4097)];
            }
        SInt64 summe = 0;
        std::size_t bin = 1;
        for (; bin < 4097 && summe < grenze; ++bin) summe += klein[bin];
        // The loop leaves bin one past the last bin added: if bin 1 alone reaches the limit and m
        // = 8192, black is floor(4.5) = 4.
        schwarz = std::floor((double(bin) * m + 2048) / 4096);
        summe = 0;
        SInt64 stufe = 4096;
        for (std::size_t k = 4097; k > 0 && summe < grenze; --k, --stufe) summe += gross[k];
        weiss = std::floor((double(stufe) * m + 2048) / 4096);
    }
    // At least 1, so levels that meet or cross cannot divide by zero.
    const double n = std::max(weiss - schwarz, 1.0);
    // With black 100 and white 500, a value of 200 gives 256 * sqrt(0.25) = 128.
    auto abbilden = [&](double v) -> SInt16 {
        if (v <= schwarz) return 0;
        if (v >= weiss) return 255;
        return SInt16(std::min(255.0, std::floor(256.0 * std::sqrt((v - schwarz) / n) + 0.5)));
    };
    for (SInt32 i = 0; i < pv::dj1000::kEbene; ++i) rot[i] = gruen[i] = blau[i] = 0;
    for (SInt32 y = kOben; y <= kUnten; ++y)
        for (SInt32 x = kLinks; x <= kRechts; ++x) {
            const std::size_t i = std::size_t(y) * kSchritt + std::size_t(x);
            rot[i] = abbilden(R[i]);
            gruen[i] = abbilden(G[i]);
            blau[i] = abbilden(B[i]);
        }
    for (SInt32 i = 0; i < pv::dj1000::kEbene; ++i) arbeit[i] = SInt16(std::clamp<SInt32>(w[std::size_t(i)], -32768, 32767));
}
