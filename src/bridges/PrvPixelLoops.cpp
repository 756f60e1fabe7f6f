#include "bridges/PrvPixelLoops.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "bridges/PrvGWorld.h"

namespace {

// A buffer's pixel memory as seen for one loop: base, row bytes and size.
struct Pixels {
    UInt8* base{};
    std::size_t rowBytes{};
    SInt32 width{}, height{};
    SInt16 depth{};
    UInt8* Row(SInt32 y) const { return base + rowBytes * std::size_t(y); }
};

Pixels Look(GWorldPtr gw) {
    Pixels p;
    if (!gw) return p;
    p.base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    p.rowBytes = std::size_t(std::max<SInt32>(PrvGetRowBytes(gw), 0));
    PrvGetGWorldSize(gw, &p.width, &p.height);
    p.depth = PrvGetPixelDepth(gw);
    if (!p.base) p.width = p.height = 0;
    return p;
}

// The luminance of the channel effects, in integers.
inline UInt8 Luminance(const UInt8* pixel) {
    return UInt8((30u * pixel[1] + 59u * pixel[2] + 11u * pixel[3]) / 100u);
}

// Runs `f` on every pixel (its four bytes) of a 32-bit buffer, locked for
// the loop.
template <typename F>
void Each32(GWorldPtr gw, F f) {
    if (!gw || PrvGetPixelDepth(gw) != 32) return;
    pv::bridges::GWorldLock lock(gw);
    const Pixels p = Look(gw);
    for (SInt32 y = 0; y < p.height; ++y) {
        UInt8* px = p.Row(y);
        for (SInt32 x = 0; x < p.width; ++x, px += 4) f(px);
    }
}

// One result byte of the calculator. Products and sums are formed in 64
// bits, so no factor wraps a large value round into a small one, and the
// value is held to 0..255 (below 0 gives 0).
inline UInt8 Calculate(SInt32 operation, SInt64 a, SInt64 b, SInt64 f, SInt64 o) {
    SInt64 v = 0;
    switch (operation) {
    case kPrvCalcAdd: v = o + f * (a + b); break;
    case kPrvCalcSubtract: v = a >= b ? o + f * (a - b) : o; break;
    case kPrvCalcMultiply: v = o + f * a * b; break;
    case kPrvCalcDivide: v = b != 0 ? o + f * a / b : o + f * a; break;
    case kPrvCalcAnd: v = o + f * (a & b); break;
    case kPrvCalcOr: v = o + f * (a | b); break;
    case kPrvCalcXor: v = o + f * (a ^ b); break;
    case kPrvCalcLighter: v = o + f * std::max(a, b); break;
    case kPrvCalcDarker: v = o + f * std::min(a, b); break;
    case kPrvCalcSecond: v = o + f * b; break;
    default: return 0;
    }
    return UInt8(std::clamp<SInt64>(v / 1000, 0, 255));
}

SInt64 SumOfDifferences(const UInt8* a, const UInt8* b, SInt32 n) {
    if (!a || !b) return 0;
    SInt64 sum = 0;
    for (SInt32 i = 0; i < n; ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum;
}

}  // namespace

void PrvImageCalculate(GWorldPtr a, GWorldPtr b, GWorldPtr result, SInt32 operation, SInt32 factor, SInt32 offset) {
    if (!a || !b || !result || operation < kPrvCalcAdd || operation > kPrvCalcSecond) return;
    const SInt16 depth = PrvGetPixelDepth(a);
    if (depth < 8 || PrvGetPixelDepth(b) != depth || PrvGetPixelDepth(result) != depth) return;
    pv::bridges::GWorldLock la(a), lb(b), lr(result);
    const Pixels pa = Look(a), pb = Look(b), pr = Look(result);
    const SInt32 height = std::min({pa.height, pb.height, pr.height});
    const std::size_t bytes = std::size_t(std::min({pa.width, pb.width, pr.width})) * std::size_t(depth / 8);
    for (SInt32 y = 0; y < height; ++y) {
        const UInt8* qa = pa.Row(y);
        const UInt8* qb = pb.Row(y);
        UInt8* qr = pr.Row(y);
        for (std::size_t k = 0; k < bytes; ++k) qr[k] = Calculate(operation, qa[k], qb[k], factor, offset);
    }
}

void PrvSwapChannels(GWorldPtr gw, SInt32 mode) {
    static constexpr std::array<std::array<int, 2>, 3> kPairs{{{1, 2}, {1, 3}, {2, 3}}};
    if (mode < 0 || mode > 2) return;
    const int i = kPairs[std::size_t(mode)][0], j = kPairs[std::size_t(mode)][1];
    Each32(gw, [i, j](UInt8* px) { std::swap(px[i], px[j]); });
}

void PrvOptimizeBlue(GWorldPtr gw) {
    Each32(gw, [](UInt8* px) {
        const double r = px[1] / 255.0, g = px[2] / 255.0, b = px[3] / 255.0;
        const double s = r + g;
        const double v = ((0.5 * s - b) / ((1 + s / -2.5) * 9) + b) * 255;
        px[3] = v < 0 ? 0 : v > 255 ? 255 : UInt8(v);
    });
}

void PrvMoveIntoRed(GWorldPtr gw) {
    Each32(gw, [](UInt8* px) {
        px[1] = Luminance(px);
        px[2] = px[3] = 0;
    });
}

void PrvPasteIntoGreen(GWorldPtr gw, GWorldPtr source) {
    if (!gw || !source || PrvGetPixelDepth(gw) != 32 || PrvGetPixelDepth(source) != 32) return;
    pv::bridges::GWorldLock ld(gw), ls(source);
    const Pixels d = Look(gw), s = Look(source);
    const SInt32 height = std::min(d.height, s.height), width = std::min(d.width, s.width);
    for (SInt32 y = 0; y < height; ++y) {
        UInt8* pd = d.Row(y);
        const UInt8* ps = s.Row(y);
        for (SInt32 x = 0; x < width; ++x, pd += 4, ps += 4) pd[2] = Luminance(ps);
    }
}

void PrvMakeColorHistogram(GWorldPtr thumbnail, UInt8* histogram) {
    if (!histogram) return;
    std::memset(histogram, 0, kPrvColorHistogramBytes);
    if (!thumbnail || PrvGetPixelDepth(thumbnail) != 32) return;
    std::array<UInt16, kPrvColorHistogramBytes> counts{};
    {
        pv::bridges::GWorldLock lock(thumbnail);
        const Pixels p = Look(thumbnail);
        const SInt32 height = std::min(p.height, kPrvThumbnailSide), width = std::min(p.width, kPrvThumbnailSide);
        for (SInt32 y = 0; y < height; ++y) {
            const UInt8* px = p.Row(y);
            for (SInt32 x = 0; x < width; ++x, px += 4)
                ++counts[std::size_t((px[3] >> 5) * 64 + (px[2] >> 5) * 8 + (px[1] >> 5))];
        }
    }
    const UInt16 largest = *std::max_element(counts.begin(), counts.end());
    if (largest == 0) return;
    for (std::size_t i = 0; i < counts.size(); ++i) histogram[i] = UInt8(counts[i] * 255.0 / largest);
}

void PrvCopyThumbnailBytes(GWorldPtr thumbnail, UInt8* bytes) {
    if (!bytes) return;
    std::memset(bytes, 0, kPrvThumbnailBytes);
    if (!thumbnail || PrvGetPixelDepth(thumbnail) != 8) return;
    pv::bridges::GWorldLock lock(thumbnail);
    const Pixels p = Look(thumbnail);
    const SInt32 height = std::min(p.height, kPrvThumbnailSide);
    const std::size_t width = std::size_t(std::min(p.width, kPrvThumbnailSide));
    for (SInt32 y = 0; y < height; ++y)
        std::memcpy(bytes + std::size_t(y) * kPrvThumbnailSide, p.Row(y), width);
}

double PrvHistogramDistance(const UInt8* a, const UInt8* b) {
    return double(SumOfDifferences(a, b, kPrvColorHistogramBytes)) / 50.0;
}

double PrvThumbnailDistance(const UInt8* a, const UInt8* b) {
    return double(SumOfDifferences(a, b, kPrvThumbnailBytes)) / 24000.0;
}

void PrvCopyRowToColumn(UInt8* destination, const UInt8* sourceRow, SInt32 rowLength, SInt32 count) {
    if (!destination || !sourceRow) return;
    const std::ptrdiff_t step = std::ptrdiff_t(rowLength) * 4;
    for (SInt32 i = 0; i < count; ++i) std::memcpy(destination - step * i, sourceRow + 4 * std::size_t(i), 4);
}
