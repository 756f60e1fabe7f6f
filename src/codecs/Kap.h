// KAP raster nautical charts (BSB layout): the text header (size, bit depth,
// palette) and the run-length rows, decoded from the file's bytes in memory.
// Nothing allocated outlives a call; every read stays inside the file.
#pragma once

#include "platform/MacTypes.h"

// Parses the text header up to the first 0x1A byte: "RGB/i,r,g,b" lines
// fill palette slot i - 1 (i from 1 to 255; other slots keep what the caller
// set), the "RA=" field gives width and height, and the byte two places
// after the 0x1A gives the bit depth (1 to 7). The header length is the
// position of the 0x1A. False when the header is not understood, the size
// is missing or beyond the pixel ceiling, or the depth is out of range.
bool KapParseHeader(const UInt8* data, SInt32 length, SInt32& width, SInt32& height, SInt32& depth, UInt8* red,
                    UInt8* green, UInt8* blue, SInt32& headerLength);

// Decodes raster row `row` (from 0) through the index table at the file's
// end into `out` (width bytes, palette indexes): true when the row ended
// with its 0 byte. Pixels no run covers keep what `out` held; a run longer
// than the rest of the row is cut at its end.
bool KapDecodeRow(const UInt8* data, SInt32 length, SInt32 row, UInt8* out, SInt32 width, SInt32 depth);
