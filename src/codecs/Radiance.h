// Radiance RGBE (.hdr) pictures, shown as 32-bit pixels: each component is
// the linear value clamped to 0 … 1 times 255, rounded.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Reads the file at the POSIX path: 0 with a new 32-bit pixel buffer and
// its colour table, -37 when the file cannot be opened, -1 for a bad header,
// -39 when the pixel data ends early (the buffer then holds what was read),
// or the status of making the pixel buffer.
SInt32 RadianceReadHDR(const char* pfad, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer, CTabHandle* tabelle);
// The same for the file's bytes in memory.
SInt32 RadianceDecodeHDR(const UInt8* daten, std::size_t laenge, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer,
                         CTabHandle* tabelle);
