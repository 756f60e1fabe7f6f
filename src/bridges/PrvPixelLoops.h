// Pixel loops that effects, the browser's duplicate search and the rotation
// hand to the service layer: the image calculator, four channel effects on
// 32-bit pixels (alpha, red, green, blue), the fingerprints of the duplicate
// search with their distances, and the copy of a pixel row into a column.
// The quantiser driver (PrvNeuQuantPalette) is in processing/NeuQuant.h.
//
// The caller prepares the buffers (sizes, depths, undo). The channel effects
// lock their buffer themselves; the calculator and the fingerprints expect
// locked buffers (a buffer that is not locked is locked for the call).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Operations of the image calculator.
enum : SInt32 {
    kPrvCalcAdd = 1,
    kPrvCalcSubtract = 2,
    kPrvCalcMultiply = 3,
    kPrvCalcDivide = 4,
    kPrvCalcAnd = 5,
    kPrvCalcOr = 6,
    kPrvCalcXor = 7,
    kPrvCalcLighter = 8,
    kPrvCalcDarker = 9,
    kPrvCalcSecond = 10,
};

// Every byte of every pixel of the result (the alpha byte of 32-bit pixels
// included) from the bytes a of A and b of B at the same place, with factor
// F and offset O in thousandths:
//   1 (O + F (a + b)) / 1000         6 (O + F (a OR b)) / 1000
//   2 (O + F (a - b)) / 1000 when a >= b, else O / 1000
//   3 (O + F a b) / 1000             7 (O + F (a XOR b)) / 1000
//   4 (O + F a / b) / 1000, b = 0 gives (O + F a) / 1000
//   5 (O + F (a AND b)) / 1000       8, 9 max(a, b), min(a, b); 10 b
// in integer arithmetic (divisions truncate), the value then held to 0..255.
// The loop covers the area the three buffers share; buffers of different
// depths, or of fewer than 8 bits per pixel, are left unchanged, as are
// all bytes for an operation outside 1 to 10.
void PrvImageCalculate(GWorldPtr a, GWorldPtr b, GWorldPtr result, SInt32 operation, SInt32 factor, SInt32 offset);

// Swaps two channels of every pixel: mode 0 red and green, 1 red and blue,
// 2 green and blue; other modes (and buffers that are not 32-bit) change
// nothing.
void PrvSwapChannels(GWorldPtr gw, SInt32 mode);
// Recomputes every blue value from r, g, b in 0..1 with s = r + g:
// ((0.5 s - b) / ((1 - s / 2.5) * 9) + b) * 255, held to 0..255, truncated.
void PrvOptimizeBlue(GWorldPtr gw);
// Red becomes the luminance (30 r + 59 g + 11 b) / 100, green and blue 0.
void PrvMoveIntoRed(GWorldPtr gw);
// Green of each pixel becomes the luminance of the source pixel at the same
// column and row, where both buffers have a pixel.
void PrvPasteIntoGreen(GWorldPtr gw, GWorldPtr source);

// Fingerprints of the duplicate search, made from 200 x 200 thumbnails.
constexpr SInt32 kPrvThumbnailSide = 200;
constexpr SInt32 kPrvColorHistogramBytes = 512;
constexpr SInt32 kPrvThumbnailBytes = kPrvThumbnailSide * kPrvThumbnailSide;

// The colour histogram of a 32-bit thumbnail: cell (b >> 5) * 64 + (g >> 5) *
// 8 + (r >> 5) counted over its top-left 200 x 200 pixels, stored as count *
// 255 / largest count (all 0 for an empty buffer).
void PrvMakeColorHistogram(GWorldPtr thumbnail, UInt8* histogram);
// The first 200 bytes of each of the first 200 rows of an 8-bit thumbnail,
// row after row; what the buffer does not have is 0.
void PrvCopyThumbnailBytes(GWorldPtr thumbnail, UInt8* bytes);
// (sum of |a - b| over the 512 bytes) / 50.
double PrvHistogramDistance(const UInt8* a, const UInt8* b);
// (sum of |a - b| over the 40,000 bytes) / 24,000.
double PrvThumbnailDistance(const UInt8* a, const UInt8* b);

// Writes source pixel i (32 bits) to destination - i * rowLength * 4 bytes:
// a row turned into a column that runs upwards from destination. The caller
// guarantees that the whole column lies in its buffer.
void PrvCopyRowToColumn(UInt8* destination, const UInt8* sourceRow, SInt32 rowLength, SInt32 count);
