/*
 * Restores rows of difference-coded samples and fills or copies pixel rectangles in memory the
 * caller owns. The work is done by templates, and the public functions only choose the sample type
 * or the depth. Fill and Copy first cut the rectangle to the destination with Clip, then go pixel
 * by pixel through GetPixel and PutPixel, which hide how pixels are packed at each depth. There is
 * no shared state.
 */
#include "formats/core/PixelRects.h"

#include <algorithm>
#include <cstring>

namespace pv::formats::detail {
namespace {

// Adds to each sample the same component of the pixel before it. With spp 3, the row 10 20 30 1 2
// 3 becomes 10 20 30 11 22 33. The loop must run upwards, because each sum needs its left
// neighbour already restored. The cast wraps the result to T: 65535 + 2 gives 1 for 16-bit
// samples.
template <typename T>
void UndoDifferences(T* s, SInt32 n, SInt32 spp) {
    if (s == nullptr || spp <= 0 || n <= 1) return;
    if (spp == 1) {
        for (SInt32 i = 1; i < n; ++i) s[i] = static_cast<T>(s[i] + s[i - 1]);
        return;
    }
    // 64-bit, because n * spp can exceed the 32-bit range.
    const SInt64 count = SInt64(n) * spp;
    for (SInt64 i = spp; i < count; ++i) s[i] = static_cast<T>(s[i] + s[i - spp]);
}

// The span [lo, hi) of a run starting at `start` of `length` items that lies
// inside [0, limit).
struct Span {
    SInt64 lo, hi;
    // Clip may return hi below lo for a run wholly outside, hence the comparison and not a test
    // for equality.
    bool Empty() const { return lo >= hi; }
};
// A run from -3 of length 10 with limit 5 ends at min(7, 5), so it gives [0, 5). Negative lengths
// and limits count as 0, and the 64-bit sum keeps start + length from overflowing.
Span Clip(SInt32 start, SInt32 length, SInt32 limit) {
    const SInt64 lo = std::max<SInt64>(start, 0);
    const SInt64 hi = std::min<SInt64>(SInt64(start) + std::max<SInt32>(length, 0), std::max<SInt32>(limit, 0));
    return {lo, hi};
}

// Pixel x of a row at depth D, sub-byte pixels most significant bits first.
template <int D>
UInt32 GetPixel(const UInt8* row, SInt64 x) {
    if constexpr (D < 8) {
        const SInt64 bit = x * D;
        // Depth 4, x = 3: bit 12 lies in byte 1 and the shift is 8 - 4 - 4 = 0, so the low half of
        // the byte is read.
        const int shift = 8 - D - static_cast<int>(bit & 7);
        return (row[bit >> 3] >> shift) & ((1u << D) - 1);
    } else if constexpr (D == 8) {
        return row[x];
    } else if constexpr (D == 16) {
        UInt16 v;
        // memcpy lets a row start at an odd address; the value is in machine byte order.
        std::memcpy(&v, row + x * 2, 2);
        return v;
    } else {
        UInt32 v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
}

// Clears the pixel's bit field and ORs the value in (unmasked below 8 bits:
// callers pass values that fit the depth).
template <int D>
void PutPixel(UInt8* row, SInt64 x, UInt32 value) {
    if constexpr (D < 8) {
        const SInt64 bit = x * D;
        const int shift = 8 - D - static_cast<int>(bit & 7);
        UInt8& b = row[bit >> 3];
        // Depth 2, x = 1: the shift is 4, so mask 0x30 is cleared and a value of 1 is stored as
        // 0x10. The other three pixels of the byte keep their bits.
        b = static_cast<UInt8>((b & ~(((1u << D) - 1) << shift)) | (value << shift));
    } else if constexpr (D == 8) {
        row[x] = static_cast<UInt8>(value);
    } else if constexpr (D == 16) {
        const UInt16 v = static_cast<UInt16>(value);
        std::memcpy(row + x * 2, &v, 2);
    } else {
        std::memcpy(row + x * 4, &value, 4);
    }
}

template <int D>
void Fill(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite, SInt32 pufferhoehe, UInt8* basis,
          SInt32 zeilenbytes, UInt32 wert) {
    if (basis == nullptr) return;
    const Span rows = Clip(oben, hoehe, pufferhoehe), cols = Clip(links, breite, pufferbreite);
    if (rows.Empty() || cols.Empty()) return;
    for (SInt64 y = rows.lo; y < rows.hi; ++y) {
        UInt8* row = basis + y * zeilenbytes;
        for (SInt64 x = cols.lo; x < cols.hi; ++x) PutPixel<D>(row, x, wert);
    }
}

template <int D>
void Copy(SInt32 ziellinks, SInt32 zieloben, SInt32 breite, SInt32 hoehe, const UInt8* quelle, SInt32 quellzeilenbytes,
          SInt32 zielbreite, SInt32 zielhoehe, UInt8* ziel, SInt32 zielzeilenbytes, bool mitschluessel,
          UInt32 schluessel) {
    if (quelle == nullptr || ziel == nullptr) return;
    const Span rows = Clip(zieloben, hoehe, zielhoehe), cols = Clip(ziellinks, breite, zielbreite);
    if (rows.Empty() || cols.Empty()) return;
    // GetPixel returns 16 bits at depth 16, so high bits in the key would prevent a match. At
    // other depths the key is compared whole; at 32 that includes the top byte of the pixel.
    const UInt32 key = D == 16 ? (schluessel & 0xFFFFu) : schluessel;
    for (SInt64 y = rows.lo; y < rows.hi; ++y) {
        // Clipping moves the start inside the source too: with zieloben -2 the first row written
        // is 0 and it reads source row 2. Only the destination is bounds-checked, so the source
        // must hold the whole block.
        const UInt8* src = quelle + (y - zieloben) * quellzeilenbytes;
        UInt8* dst = ziel + y * zielzeilenbytes;
        for (SInt64 x = cols.lo; x < cols.hi; ++x) {
            const UInt32 v = GetPixel<D>(src, x - ziellinks);
            if (mitschluessel && v == key) continue;
            PutPixel<D>(dst, x, v);
        }
    }
}

}  // namespace
}  // namespace pv::formats::detail

using namespace pv::formats::detail;

void PrvDecodePredictor16(UInt16* samples, SInt32 n, SInt32 spp) { UndoDifferences(samples, n, spp); }
void PrvDecodePredictorShort(UInt16* samples, SInt32 n, SInt32 spp) { UndoDifferences(samples, n, spp); }
void PrvDecodePredictor32(UInt32* samples, SInt32 n, SInt32 spp) { UndoDifferences(samples, n, spp); }
void PrvDecodePredictorLong(UInt32* samples, SInt32 n, SInt32 spp) { UndoDifferences(samples, n, spp); }

#define PV_FILL_ARGS                                                                                             \
    SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite, SInt32 pufferhoehe, UInt8* basis, \
        SInt32 zeilenbytes, UInt32 wert
// Passes the parameters on by name, so the names and their order must match PV_FILL_ARGS and the
// parameters of Fill.
#define PV_FILL_PASS links, oben, breite, hoehe, pufferbreite, pufferhoehe, basis, zeilenbytes, wert
void PrvFillPixelRect1(PV_FILL_ARGS) { Fill<1>(PV_FILL_PASS); }
void PrvFillPixelRect2(PV_FILL_ARGS) { Fill<2>(PV_FILL_PASS); }
void PrvFillPixelRect4(PV_FILL_ARGS) { Fill<4>(PV_FILL_PASS); }
void PrvFillPixelRect8(PV_FILL_ARGS) { Fill<8>(PV_FILL_PASS); }
void PrvFillPixelRect16(PV_FILL_ARGS) { Fill<16>(PV_FILL_PASS); }
void PrvFillPixelRect32(PV_FILL_ARGS) { Fill<32>(PV_FILL_PASS); }

// Chooses the depth once per call, so the pixel loops run with it as a compile-time constant. A
// depth such as 24 leaves the buffer unchanged.
void PrvFillPixelRect(SInt32 tiefe, PV_FILL_ARGS) {
    switch (tiefe) {
        case 1: Fill<1>(PV_FILL_PASS); break;
        case 2: Fill<2>(PV_FILL_PASS); break;
        case 4: Fill<4>(PV_FILL_PASS); break;
        case 8: Fill<8>(PV_FILL_PASS); break;
        case 16: Fill<16>(PV_FILL_PASS); break;
        case 32: Fill<32>(PV_FILL_PASS); break;
        default: break;
    }
}
#undef PV_FILL_ARGS
#undef PV_FILL_PASS

#define PV_COPY_ARGS                                                                                             \
    SInt32 tiefe, SInt32 ziellinks, SInt32 zieloben, SInt32 breite, SInt32 hoehe, const UInt8* quelle,               \
        SInt32 quellzeilenbytes, SInt32 zielbreite, SInt32 zielhoehe, UInt8* ziel, SInt32 zielzeilenbytes,          \
        bool mitschluessel, UInt32 schluessel
#define PV_COPY_PASS                                                                                             \
    ziellinks, zieloben, breite, hoehe, quelle, quellzeilenbytes, zielbreite, zielhoehe, ziel, zielzeilenbytes,      \
        mitschluessel, schluessel
// The depth is fixed by the function's name; tiefe is accepted only to give these functions the
// same signature as PrvCopyPixelsTransparent.
void PrvCopyPixelsTransparent1(PV_COPY_ARGS) { (void)tiefe, Copy<1>(PV_COPY_PASS); }
void PrvCopyPixelsTransparent2(PV_COPY_ARGS) { (void)tiefe, Copy<2>(PV_COPY_PASS); }
void PrvCopyPixelsTransparent4(PV_COPY_ARGS) { (void)tiefe, Copy<4>(PV_COPY_PASS); }
void PrvCopyPixelsTransparent8(PV_COPY_ARGS) { (void)tiefe, Copy<8>(PV_COPY_PASS); }
void PrvCopyPixelsTransparent16(PV_COPY_ARGS) { (void)tiefe, Copy<16>(PV_COPY_PASS); }
void PrvCopyPixelsTransparent32(PV_COPY_ARGS) { (void)tiefe, Copy<32>(PV_COPY_PASS); }

void PrvCopyPixelsTransparent(PV_COPY_ARGS) {
    switch (tiefe) {
        case 1: Copy<1>(PV_COPY_PASS); break;
        case 2: Copy<2>(PV_COPY_PASS); break;
        case 4: Copy<4>(PV_COPY_PASS); break;
        case 8: Copy<8>(PV_COPY_PASS); break;
        case 16: Copy<16>(PV_COPY_PASS); break;
        case 32: Copy<32>(PV_COPY_PASS); break;
        default: break;
    }
}
#undef PV_COPY_ARGS
#undef PV_COPY_PASS
