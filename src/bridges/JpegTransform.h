// Lossless transformations of JPEG data through the JPEG library's
// transform call (bridges/JpegTransform.cpp): the coefficients are moved,
// never decoded. The rest of the JPEG library's glue is in
// formats/tiffjpeg/JpegGlue.h.
#pragma once

#include "platform/MacTypes.h"

// ---- Lossless transformations (every APPn and COM segment is copied)

// Transform codes: 0 plain rewrite, 90, 180, 270 clockwise rotation,
// -1 horizontal flip, -2 vertical flip, -3 transpose (mirror across the
// top-left to bottom-right diagonal), -4 transverse (across the other one).
// In memory: outLength holds the buffer's capacity on entry and the bytes
// written on return. 0, or -1 on a library error (or too small a buffer).
SInt32 PrvJpegLosslessTransform(const void* source, SInt32 sourceLength, void* output, SInt32& outLength, SInt32 code);
// Files: 0, or -43 when either file cannot be opened (-1 on a library error).
SInt32 PrvJpegRotateFile(const char* inPath, const char* outPath, SInt32 code);
// 0; -1 input not opened; -8 output not opened; -50 no transform named.
SInt32 PrvJpegRotateOrFlipFile(const char* inPath, const char* outPath, SInt32 angle, bool horizontal, bool vertical);
// The size in pixels of the data's blocks that a lossless transformation
// moves whole (8, 16 or 32 by the chroma sampling); 0 or -1.
SInt32 PrvJpegMcuSize(const void* source, SInt32 sourceLength, SInt32& mcuWidth, SInt32& mcuHeight);
// Crops data in memory (outLength as for PrvJpegLosslessTransform); 0 or -1.
SInt32 PrvJpegCropMemory(const void* source, SInt32 sourceLength, void* output, SInt32& outLength, SInt32 width,
                         SInt32 height, SInt32 x, SInt32 y);
// 0, or -43 when a file cannot be opened (-1 on a library error).
SInt32 PrvJpegCropFile(const char* inPath, const char* outPath, SInt32 width, SInt32 height, SInt32 x, SInt32 y);
