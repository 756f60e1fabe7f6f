#include "formats/core/Inflate.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "codecs/ZStream.h"
#include "formats/core/PixelRects.h"
#include "formats/core/Pixmaputil.h"
#include "platform/memory/MacMemory.h"

namespace pv::formats::detail {
namespace {

// How one inflated row becomes destination pixels.
enum class Layout {
    None,           // unknown source depth: nothing converted
    Bits1,          // continuous bit stream, one bit per pixel
    Bits2,          // continuous bit stream, two bits per pixel
    Bits4Stream,    // odd width: continuous nibble stream
    Bytes,          // whole bytes per row copied (8 bits, 4 bits at even width)
    Grey16To8,      // 16-bit sample, most significant byte
    Raw16,          // two bytes per pixel copied as stored
    GreyAlpha8,     // two 8-bit samples: grey into colour, alpha
    Rgb8,           // three 8-bit samples
    Four8,          // four (or more) 8-bit samples
    One32,          // one 32-bit sample (integer or float)
    Two16,          // two 16-bit samples
    Rgb16,          // three 16-bit samples
    Four16,         // four 16-bit samples
    Two32,          // two 32-bit samples
    Rgb32,          // three 32-bit samples
    Four32,         // four 32-bit samples
};

struct Plan {
    Layout layout = Layout::None;
    SInt64 rowLength = 0;      // inflated bytes per row
    SInt64 destBytes = 0;      // destination bytes written per row
    SInt32 sampleBytes = 0;    // 2 or 4 for multi-byte samples, else 0
    SInt32 predictorStride = 0;  // samples per pixel for undoing the predictor (0: not undone here)
    SInt32 pixelStride = 0;    // source bytes per pixel for the 8-bit sample layouts
    bool packed = false;       // three bytes per destination pixel
};

Plan MakePlan(SInt32 bps, SInt32 w, SInt32 zielzeilenbytes, SInt32 zieltiefe, SInt32 spp) {
    Plan p;
    const SInt64 W = w;
    const bool packed = SInt64(zielzeilenbytes) == 3 * W;
    switch (bps) {
        case 1:
            p.layout = Layout::Bits1;
            p.rowLength = Bpsminimalbestimmen(1, w);
            p.destBytes = (W + 7) / 8;
            break;
        case 2:
            p.layout = Layout::Bits2;
            p.rowLength = Bpsminimalbestimmen(2, w);
            p.destBytes = (W + 3) / 4;
            break;
        case 4:
            p.layout = (w & 1) ? Layout::Bits4Stream : Layout::Bytes;
            p.rowLength = Bpsminimalbestimmen(4, w);
            p.destBytes = (W + 1) / 2;
            break;
        case 8:
            p.layout = Layout::Bytes;
            p.rowLength = W;
            p.destBytes = W;
            break;
        case 16:
            p.rowLength = 2 * W;
            if (zieltiefe == 8) {
                // 16-bit grey: the differences are undone on the 16-bit values.
                p.layout = Layout::Grey16To8, p.destBytes = W, p.sampleBytes = 2, p.predictorStride = 1;
            } else if (zieltiefe == 16) {
                p.layout = Layout::Raw16, p.destBytes = 2 * W;
            } else if (zieltiefe == 32) {
                // Grey and alpha, 8 bits each: the differences are undone per byte channel.
                p.layout = Layout::GreyAlpha8, p.destBytes = 4 * W, p.predictorStride = 2;
            }
            break;
        case 24:
            p.layout = Layout::Rgb8, p.rowLength = 3 * W, p.pixelStride = 3;
            p.packed = packed, p.destBytes = packed ? 3 * W : 4 * W;
            break;
        case 32:
            if (spp == 1) {
                p.layout = Layout::One32, p.rowLength = 4 * W, p.sampleBytes = 4;
                p.destBytes = zieltiefe == 32 ? 4 * W : W;
            } else if (spp == 2) {
                p.layout = Layout::Two16, p.rowLength = 4 * W, p.sampleBytes = 2, p.predictorStride = 2;
                p.destBytes = zieltiefe == 32 ? 4 * W : W;
            } else {
                p.layout = Layout::Four8;
                p.pixelStride = spp > 4 ? spp : 4;
                p.rowLength = SInt64(p.pixelStride) * W;
                p.destBytes = 4 * W;
            }
            break;
        case 48:
            p.layout = Layout::Rgb16, p.rowLength = 6 * W, p.sampleBytes = 2, p.predictorStride = 3;
            p.packed = packed, p.destBytes = packed ? 3 * W : 4 * W;
            break;
        case 64:
            p.rowLength = 8 * W;
            if (spp == 2) {
                p.layout = Layout::Two32, p.sampleBytes = 4, p.predictorStride = 2;
                p.destBytes = zieltiefe == 32 ? 4 * W : W;
            } else {
                p.layout = Layout::Four16, p.sampleBytes = 2, p.predictorStride = 4, p.destBytes = 4 * W;
            }
            break;
        case 96:
            p.layout = Layout::Rgb32, p.rowLength = 12 * W, p.sampleBytes = 4, p.predictorStride = 3;
            p.packed = packed, p.destBytes = packed ? 3 * W : 4 * W;
            break;
        case 128:
            p.layout = Layout::Four32, p.rowLength = 16 * W, p.sampleBytes = 4, p.predictorStride = 4;
            p.destBytes = 4 * W;
            break;
        default:
            break;
    }
    return p;
}

UInt16 Load16(const UInt8* p, bool lsbFirst) {
    return lsbFirst ? static_cast<UInt16>(p[0] | (p[1] << 8)) : static_cast<UInt16>((p[0] << 8) | p[1]);
}
UInt32 Load32(const UInt8* p, bool lsbFirst) {
    return lsbFirst ? UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24)
                    : (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}

// Brings one row's multi-byte samples into machine order in place, so the
// predictor works on them and the conversion reads them with memcpy.
void ToNative(UInt8* row, SInt64 length, SInt32 sampleBytes, bool lsbFirst) {
    if (sampleBytes == 2) {
        for (SInt64 i = 0; i + 2 <= length; i += 2) {
            const UInt16 v = Load16(row + i, lsbFirst);
            std::memcpy(row + i, &v, 2);
        }
    } else if (sampleBytes == 4) {
        for (SInt64 i = 0; i + 4 <= length; i += 4) {
            const UInt32 v = Load32(row + i, lsbFirst);
            std::memcpy(row + i, &v, 4);
        }
    }
}

UInt16 Native16(const UInt8* p) {
    UInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}
UInt32 Native32(const UInt8* p) {
    UInt32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// A 32-bit sample (machine order) as one byte: the most significant byte of
// an integer, round(value x 255) of a float, limited to 0..255.
UInt8 Sample32To8(UInt32 bits, bool isFloat) {
    if (!isFloat) return static_cast<UInt8>(bits >> 24);
    float f;
    std::memcpy(&f, &bits, 4);
    const double v = std::round(double(f) * 255.0);
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 255.0) return 255;
    return static_cast<UInt8>(v);
}

void InflatePutColour(UInt8* px, UInt8 r, UInt8 g, UInt8 b) { px[1] = r, px[2] = g, px[3] = b; }

// Four samples into a 32-bit pixel: with alpha last, red, green, blue into
// colour and the fourth into alpha; otherwise in their order.
void PutFour(UInt8* px, UInt8 s0, UInt8 s1, UInt8 s2, UInt8 s3, bool alphaLast) {
    if (alphaLast)
        px[0] = s3, px[1] = s0, px[2] = s1, px[3] = s2;
    else
        px[0] = s0, px[1] = s1, px[2] = s2, px[3] = s3;
}

void PutRgb(UInt8* dst, SInt64 x, bool packed, UInt8 r, UInt8 g, UInt8 b) {
    if (packed) {
        UInt8* px = dst + 3 * x;
        px[0] = r, px[1] = g, px[2] = b;
    } else {
        InflatePutColour(dst + 4 * x, r, g, b);
    }
}

// Bit `bit` of a most-significant-first bit stream.
UInt32 StreamBits(const UInt8* data, SInt64 bit, int count) {
    const int shift = 8 - count - static_cast<int>(bit & 7);
    return (data[bit >> 3] >> shift) & ((1u << count) - 1);
}

void ConvertRow(const Plan& p, const UInt8* buf, SInt64 r, SInt32 w, UInt8* dst, SInt32 zieltiefe, bool alphaLast,
                bool lsbFirst, bool isFloat) {
    const UInt8* src = buf + r * p.rowLength;
    const SInt64 W = w;
    switch (p.layout) {
        case Layout::None:
            break;
        case Layout::Bits1:
        case Layout::Bits2:
        case Layout::Bits4Stream: {
            const int bits = p.layout == Layout::Bits1 ? 1 : p.layout == Layout::Bits2 ? 2 : 4;
            const SInt64 first = r * W * bits;
            for (SInt64 x = 0; x < W; ++x) {
                const UInt32 v = StreamBits(buf, first + x * bits, bits);
                const SInt64 dbit = x * bits;
                const int shift = 8 - bits - static_cast<int>(dbit & 7);
                UInt8& d = dst[dbit >> 3];
                d = static_cast<UInt8>((d & ~(((1u << bits) - 1) << shift)) | (v << shift));
            }
            break;
        }
        case Layout::Bytes:
            std::memcpy(dst, src, static_cast<size_t>(p.destBytes));
            break;
        case Layout::Grey16To8:
            for (SInt64 x = 0; x < W; ++x) dst[x] = static_cast<UInt8>(Native16(src + 2 * x) >> 8);
            break;
        case Layout::Raw16:
            std::memcpy(dst, src, static_cast<size_t>(2 * W));
            break;
        case Layout::GreyAlpha8:
            for (SInt64 x = 0; x < W; ++x) {
                const UInt8 g = src[2 * x];
                dst[4 * x] = src[2 * x + 1];
                InflatePutColour(dst + 4 * x, g, g, g);
            }
            break;
        case Layout::Rgb8:
            for (SInt64 x = 0; x < W; ++x) PutRgb(dst, x, p.packed, src[3 * x], src[3 * x + 1], src[3 * x + 2]);
            break;
        case Layout::Four8:
            for (SInt64 x = 0; x < W; ++x) {
                const UInt8* s = src + x * p.pixelStride;
                PutFour(dst + 4 * x, s[0], s[1], s[2], s[3], alphaLast);
            }
            break;
        case Layout::One32:
        case Layout::Two32:
            for (SInt64 x = 0; x < W; ++x) {
                const SInt64 step = p.layout == Layout::One32 ? 4 : 8;
                const UInt8 v = Sample32To8(Native32(src + step * x), isFloat);
                if (zieltiefe == 32) {
                    UInt8* px = dst + 4 * x;
                    px[0] = p.layout == Layout::One32 ? 0 : Sample32To8(Native32(src + step * x + 4), isFloat);
                    InflatePutColour(px, v, v, v);
                } else {
                    dst[x] = v;
                }
            }
            break;
        case Layout::Two16:
            for (SInt64 x = 0; x < W; ++x) {
                const UInt8 v = static_cast<UInt8>(Native16(src + 4 * x) >> 8);
                if (zieltiefe == 32) {
                    UInt8* px = dst + 4 * x;
                    px[0] = static_cast<UInt8>(Native16(src + 4 * x + 2) >> 8);
                    InflatePutColour(px, v, v, v);
                } else {
                    dst[x] = v;
                }
            }
            break;
        case Layout::Rgb16:
            for (SInt64 x = 0; x < W; ++x) {
                const UInt8* s = src + 6 * x;
                PutRgb(dst, x, p.packed, static_cast<UInt8>(Native16(s) >> 8), static_cast<UInt8>(Native16(s + 2) >> 8),
                       static_cast<UInt8>(Native16(s + 4) >> 8));
            }
            break;
        case Layout::Four16:
            for (SInt64 x = 0; x < W; ++x) {
                const UInt8* s = src + 8 * x;
                PutFour(dst + 4 * x, static_cast<UInt8>(Native16(s) >> 8), static_cast<UInt8>(Native16(s + 2) >> 8),
                        static_cast<UInt8>(Native16(s + 4) >> 8), static_cast<UInt8>(Native16(s + 6) >> 8), alphaLast);
            }
            break;
        case Layout::Rgb32:
            for (SInt64 x = 0; x < W; ++x) {
                const UInt8* s = src + 12 * x;
                PutRgb(dst, x, p.packed, Sample32To8(Native32(s), isFloat), Sample32To8(Native32(s + 4), isFloat),
                       Sample32To8(Native32(s + 8), isFloat));
            }
            break;
        case Layout::Four32:
            for (SInt64 x = 0; x < W; ++x) {
                const UInt8* s = src + 16 * x;
                PutFour(dst + 4 * x, Sample32To8(Native32(s), isFloat), Sample32To8(Native32(s + 4), isFloat),
                        Sample32To8(Native32(s + 8), isFloat), Sample32To8(Native32(s + 12), isFloat), alphaLast);
            }
            break;
    }
}

// Undoes horizontal differencing on one row in machine order. Rows of
// 16-bit samples have an even length and rows of 32-bit samples a length
// that is a multiple of 4, so in the pointer-aligned inflate buffer every
// such row is aligned for its sample type.
void UndoPredictor(const Plan& p, UInt8* row, SInt32 w) {
    if (p.predictorStride <= 0) return;
    if (p.sampleBytes == 2) {
        PrvDecodePredictor16(reinterpret_cast<UInt16*>(row), w, p.predictorStride);
    } else if (p.sampleBytes == 4) {
        PrvDecodePredictorLong(reinterpret_cast<UInt32*>(row), w, p.predictorStride);
    } else {
        // 8-bit samples (grey and alpha).
        const SInt64 count = SInt64(w) * p.predictorStride;
        for (SInt64 i = p.predictorStride; i < count; ++i)
            row[i] = static_cast<UInt8>(row[i] + row[i - p.predictorStride]);
    }
}

}  // namespace
}  // namespace pv::formats::detail

bool Zdekomprimieren(const UInt8* daten, UInt8* ziel, SInt32 laenge, SInt32 bitsprosample, SInt32 breite,
                     SInt32 zeilen, SInt32 unbenutzt1, SInt32 zielzeilenbytes, SInt32 zieltiefe, SInt32 unbenutzt2,
                     SInt32 unbenutzt3, Prozentdialogrec* prozent, bool alphahinten, SInt32 praediktor,
                     SInt32 byteorder, SInt32 samplesprosample, SInt32 sampleformat, bool* beschaedigt) {
    using namespace pv::formats::detail;
    (void)unbenutzt1, (void)unbenutzt2, (void)unbenutzt3, (void)prozent;
    if (ziel == nullptr || zielzeilenbytes < 0) return false;
    if (breite <= 0 || zeilen <= 0) return true;  // no pixels to fill
    if (daten == nullptr || laenge < 0) laenge = 0;

    const Plan plan = MakePlan(bitsprosample, breite, zielzeilenbytes, zieltiefe, samplesprosample);
    // A row's conversion must fit the destination row.
    if (plan.destBytes > zielzeilenbytes) return false;
    const SInt64 total = plan.rowLength * zeilen;
    if (total > std::numeric_limits<SInt32>::max() - 1) return false;

    // Zeroed, so rows past a short or broken stream convert from zeros.
    Ptr buffer = NewPtrClear(static_cast<Size>(total > 0 ? total : 1));
    if (buffer == nullptr) return false;
    UInt8* buf = reinterpret_cast<UInt8*>(buffer);

    ZStreamPtr stream = ZStreamNew();
    if (stream == nullptr) {
        DisposePtr(buffer);
        return false;
    }
    SInt32 answer = Z_OK;
    if (ZInflateInit(stream) != Z_OK) {
        ZStreamDispose(stream);
        DisposePtr(buffer);
        return false;
    }
    static const UInt8 kNoInput = 0;
    ZStreamSetInput(stream, laenge > 0 ? daten : &kNoInput, laenge);
    ZStreamSetOutput(stream, buf, static_cast<SInt32>(total));
    answer = ZInflate(stream);
    const bool gefuellt = ZStreamGetAvailOut(stream) == 0;
    // Every row filled before the stream's end: the rest of the stream is
    // inflated aside up to its Adler-32 check, which covers the rows too (a
    // stream that holds more than the rows, or whose last block ends after
    // them). A stream that stops before its end is cut short.
    SInt32 schluss = answer;
    if (beschaedigt && gefuellt && answer == Z_OK) {
        UInt8 beiseite[4096];
        SInt64 weiter = 0;
        while (schluss == Z_OK && weiter < (SInt64(64) << 20)) {
            ZStreamSetOutput(stream, beiseite, SInt32(sizeof beiseite));
            schluss = ZInflate(stream);
            weiter += SInt64(sizeof beiseite) - ZStreamGetAvailOut(stream);
        }
    }
    // Rows left unfilled, or a stream that breaks off with a data error (a
    // wrong Adler-32 check after the last row included) or before its end.
    if (beschaedigt)
        *beschaedigt = !gefuellt || answer == Z_DATA_ERROR || schluss == Z_DATA_ERROR || schluss == Z_BUF_ERROR;
    ZInflateEnd(stream);
    ZStreamDispose(stream);
    if (answer < 0) answer = Z_OK;

    if (plan.layout != Layout::None) {
        const bool lsbFirst = byteorder == 1;
        const bool isFloat = sampleformat == 3;
        const bool undo = praediktor == 2;
        for (SInt64 r = 0; r < zeilen; ++r) {
            UInt8* row = buf + r * plan.rowLength;
            if (plan.sampleBytes != 0) ToNative(row, plan.rowLength, plan.sampleBytes, lsbFirst);
            if (undo) UndoPredictor(plan, row, breite);
            ConvertRow(plan, buf, r, breite, ziel + r * SInt64(zielzeilenbytes), zieltiefe, alphahinten, lsbFirst,
                       isFloat);
        }
    }
    DisposePtr(buffer);
    return answer != Z_NEED_DICT;
}
