// Pixel operations on the image buffer object: depth conversion, halving,
// scaling, flips, quarter turns and cutting out a rectangle, and the
// buffer-level routines they are made of.
//
// Pixels: 1, 2 and 4-bit indexes packed leftmost pixel in the top bits, 8-bit
// indexes, 16-bit 5-5-5 RGB (big-endian) and 32-bit pixels (alpha, red,
// green, blue). Indexed colours come from the image's colour table (high
// byte of each component). The operations work on the pixels' own size.
//
// Results are 0 or a negative status: -50 for a nil image or an argument
// out of range, -13 where a conversion does not apply, or the status of
// making the new buffer (the image is then unchanged).
#pragma once

#include "codecs/PVImage.h"
#include "platform/MacTypes.h"

// Depths 1 and 2 become 4 (0 when already 4; -13 for 8, 16 and 32).
SInt32 PVImageConvertTo4Bit(PVImage* image);
// Any depth becomes 32 (alpha byte 0; 0 when already 32).
SInt32 PVImageConvertTo32Bit(PVImage* image);
// A 32-bit image of half the width and height (rounded down), each pixel
// the mean of a 2 x 2 block; an odd last row or column is left out. -50 when
// a side is below 2.
SInt32 PVImageHalfSize(PVImage* image);
// A 32-bit image of the new size, resampled with the Mitchell-Netravali
// cubic (B = C = 1/3).
SInt32 PVImageScale(PVImage* image, SInt32 width, SInt32 height);
// These three post the change.
SInt32 PVImageFlipVertical(PVImage* image);
SInt32 PVImageFlipHorizontal(PVImage* image);
// A quarter, half or three-quarter turn counter-clockwise (angle 90, 180 or
// 270; anything else -50 before anything is made).
SInt32 PVImageRotate(PVImage* image, SInt32 angle);
// A new buffer (the caller's) holding the rectangle, clamped to the image;
// -50 and nil for an empty rectangle.
SInt32 PVImageCopyRect(PVImage* image, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, ImageGWorld*& out);
// The image keeps only the rectangle (its size becomes the rectangle's);
// posts the change.
SInt32 PVImageCrop(PVImage* image, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);

// ---- Buffer level (buffers locked by the caller)

// Exchanges row i and row height - 1 - i.
void FlipRowsVertical(Ptr base, SInt32 rowBytes, SInt32 width, SInt32 height);
// Mirrors every row at the depth (1, 2, 4, 8, 16 or 32; others untouched).
void FlipRowsHorizontal(Ptr base, SInt32 rowBytes, SInt32 width, SInt32 height, SInt32 depth);
// Source pixel (x, y) goes to destination (y, width - 1 - x): a quarter turn
// counter-clockwise. The destination is height wide and width high.
void RotateRows90(const UInt8* source, SInt32 sourceRowBytes, UInt8* destination, SInt32 destinationRowBytes,
                  SInt32 width, SInt32 height, SInt32 depth);
// The 1-bit case of RotateRows90.
void RotateBits90(const UInt8* source, SInt32 sourceRowBytes, UInt8* destination, SInt32 destinationRowBytes,
                  SInt32 width, SInt32 height);
// The 2 x 2 means of any depth into 32-bit destination pixels (width / 2 by
// height / 2); indexed colours from the image's table.
void HalfSizePixels(const PVImage* image, const UInt8* source, SInt32 sourceRowBytes, SInt32 width, SInt32 height,
                    SInt32 depth, UInt8* destination, SInt32 destinationRowBytes);
// Copies count rows, each the shorter of the two row lengths.
void CopyPixelRows(const UInt8* source, SInt32 sourceRowBytes, UInt8* destination, SInt32 destinationRowBytes,
                   SInt32 count);
