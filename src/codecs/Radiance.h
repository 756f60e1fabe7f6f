// Radiance RGBE (.hdr) pictures, shown as 32-bit pixels tone-mapped with a
// fixed gamma of 1.8 through a shared table (no floating point per pixel).
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Reads the file at the POSIX path: 0 with a new 32-bit pixel buffer and
// its colour table (the caller owns both), -37 when the file cannot be
// opened, -1 for a header or resolution line that is not acceptable, -108
// for a picture beyond the pixel ceiling, -39 when the pixel data ends early
// or is damaged (the buffer then holds the rows read, the rest black), or
// the status of making the pixel buffer. Width and height are stored as
// soon as the resolution line is read. Every orientation of the resolution
// line is honoured (X-major pictures are turned back upright).
SInt32 RadianceReadHDR(const char* pfad, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer, CTabHandle* tabelle);
// The same for the file's bytes in memory.
SInt32 RadianceDecodeHDR(const UInt8* daten, std::size_t laenge, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer,
                         CTabHandle* tabelle);

// The tone table for gamma 1.8: 32 rows of 256 entries, built on first use.
const UInt8 (&RadianceToneTable())[32][256];
// One RGBE channel (mantissa, shared exponent byte) through the table.
UInt8 RadianceToneMap(UInt8 mantisse, UInt8 exponent);
