// The TealPaint codec module: pictures out of TealPaint image databases
// (Palm OS PDB files), one record or 160 x 160 tiles in several records,
// possibly in layers, returned as 24-bit RGB; pictures appended to such
// databases as tiles; and the exchange of pictures with 24-bit BMP files.
#pragma once

#include <cstdio>
#include <vector>

#include "platform/MacTypes.h"

// ---- Reading. Every routine takes an open file and seeks as it needs;
// bytes past the end of the file read as 0xFF.

// Counts the pictures (n = -1) or looks up picture n (from 0) of the open
// file. Every output is optional; the title buffer takes up to 999 bytes.
// 0 when counting or when picture n exists, else -1 (the outputs then keep
// their defaults: record 0, 1 x 1 tiles, 160 x 160, depth 1, one layer).
SInt32 TealPaintGetImageInfo(std::FILE* file, SInt16* count, SInt16 n, char* title, SInt16* firstRecord,
                             SInt16* tileRows, SInt16* tileColumns, SInt16* width, SInt16* height, SInt16* depth,
                             SInt16* layers, SInt32* byteCount);
// Picture n as a new block of width x height x 3 bytes (red, green, blue)
// for DisposePtr. 0; -1 when there is no picture n or its records cannot be
// decoded; -64 when the block cannot be had (nil and 0 x 0 whenever it
// fails).
SInt32 TealPaintDecodeImage(std::FILE* file, SInt16 n, Ptr* rgb, SInt16* width, SInt16* height);
// One record as a new RGB block of the record's own size; 0 (the block
// stays nil when the record cannot be decoded or the block cannot be had).
SInt32 TealPaintDecodeRecord(std::FILE* file, SInt16 record, Ptr* rgb, SInt16* width, SInt16* height);
// The header of one record; every output optional (the name buffer takes up
// to 999 bytes). False when the record does not exist.
bool TealPaintReadRecordInfo(std::FILE* file, SInt16 record, char* name, SInt16* width, SInt16* height,
                             SInt16* depth, SInt32* dataLength, SInt32* dataOffset, UInt8* compression);

// The 256 entries (0x00RRGGBB) of the Palm system palette.
void PalmBuildSystemPalette(UInt32* palette);
// The palette TealPaint records are drawn with, each component scaled by
// its factor / 255.
void TealPaintBuildRecordPalette(UInt32* palette, SInt32 redFactor, SInt32 greenFactor, SInt32 blueFactor);

// The run-length decoder of record data: a control byte c gives n =
// (c >> 1) + 1; bit 0 set repeats the next byte n times, clear copies the
// next n bytes. One stream a state, so decoders may run side by side.
struct RleStream {
    std::FILE* file = nullptr;
    int mode = 0;  // 0 control byte due, 1 repeating, 2 literal
    int remaining = 0;
    UInt8 value = 0;
};
void RleStreamBegin(RleStream& stream, std::FILE* file);
UInt8 RleStreamReadByte(RleStream& stream);
void RleStreamEnd(RleStream& stream);

// ---- Writing.

// Appends the picture (3 bytes a pixel, blue, green, red; rows without
// padding) to the database at `path` as 160 x 160 tiles, after scaling it to
// the target size, adjusting brightness (-100..100) and contrast (percent)
// and reducing it to `bits` (1, 2, 4, 8 or 16) with or without ordered
// dithering. The database is rewritten beside itself and put in place only
// when the whole new file is written. 0, or -24 (scaling), -23 / -22 (the
// 1-bit / 8-bit thumbnail's scaling), -21 / -20 (their packing), -19
// (packing the picture), -18 (tile buffer), -17 (database not readable),
// -16 (database not written), -50 (bad arguments).
SInt32 TealPaintAppendImage(const char* path, const char* title, const UInt8* bgr, SInt32 sourceWidth,
                            SInt32 sourceHeight, SInt32 targetWidth, SInt32 targetHeight, SInt32 bits, bool dither,
                            SInt32 brightness, SInt32 contrast);
// An empty database (80 bytes). 0, or -80 when the file cannot be made.
SInt32 TealPaintCreateDatabase(const char* path);

// An uncompressed BMP of 1, 2, 4, 8 or 24 bits as a new block (DisposePtr)
// of 3 bytes a pixel in blue, green, red order, top row first, widened with
// white to a multiple of 16 pixels, at least 160, and at least 144 rows;
// `width` and `height` give the widened size. 0, -48 (not opened), -49 (not
// such a BMP), -50 (out of memory).
SInt32 BmpReadRgb(const char* path, SInt32* width, SInt32* height, SInt32* bits, Ptr* bgr);
// A 24-bit BMP of RGB pixels (3 bytes a pixel, red first, top row first).
// 0 or -32.
SInt32 BmpWriteRgb(const char* path, const UInt8* rgb, SInt32 width, SInt32 height);

// The run-length packing of the record data above: the packed length, or 0
// when it would not fit in length - 1 bytes. `out` holds at least `length`
// bytes.
SInt32 RlePackBytes(const UInt8* in, UInt8* out, SInt32 length);

namespace pv::tealpaint {
// The same packing without a limit.
std::vector<UInt8> RlePack(const UInt8* in, std::size_t length);
}  // namespace pv::tealpaint
