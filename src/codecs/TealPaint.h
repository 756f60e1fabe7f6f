// The TealPaint codec module: pictures out of TealPaint image databases
// (Palm OS PDB files), one record or 160 x 160 tiles in several records,
// returned as 24-bit RGB. Until the module is built its routines are
// stand-ins (CodecModuleStandIns.cpp) that find no picture.
#pragma once

#include <cstdio>

#include "platform/MacTypes.h"

// Counts the pictures (n = -1) or looks up picture n (from 0) of the open
// file. Every output is optional. 0 when counting or when picture n
// exists, else -1.
SInt32 TealPaintGetImageInfo(std::FILE* file, SInt16* count, SInt16 n, char* title, SInt16* firstRecord,
                             SInt16* tileRows, SInt16* tileColumns, SInt16* width, SInt16* height, SInt16* depth,
                             SInt16* layers, SInt32* byteCount);
// Picture n as a new block of width x height x 3 bytes (red, green, blue)
// for DisposePtr. 0, or -64 when the block cannot be had (nil and 0 x 0
// whenever it fails).
SInt32 TealPaintDecodeImage(std::FILE* file, SInt16 n, Ptr* rgb, SInt16* width, SInt16* height);
