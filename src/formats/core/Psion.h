// Psion PIC pictures and Symbian/Psion multi-bitmap (MBM) files. The
// readers, Psionauspacken and Symbionos_mbm_auspacken, are declared with
// the other core readers (LaterCoreReaders.h).
//
// Both formats keep the leftmost pixel of a byte in its lowest bits; the
// bit-order tables turn such bytes into bytes whose leftmost pixel lies in
// the highest bits, as the pixel buffers hold them (and back: each table is
// its own inverse).
#pragma once

#include <array>
#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// The bit-order table of 1-, 2- or 4-bit pixels: the pixels of a byte in
// reverse order, each pixel's own bits kept.
const std::array<UInt8, 256>& Psionbitreihenfolge(SInt32 bits);

// CRC-16 (polynomial 0x1021, start 0) over the bytes, each byte's bits taken
// from the least significant bit on.
UInt16 Psioncrc(const UInt8* daten, std::size_t laenge, UInt16 crc = 0);

// Writes a Psion PIC file (type 'PSIO'): a 1-bit source as one bitmap, any
// other as a black and a grey plane (four grey levels). True when the whole
// file was written.
bool Psioneinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                    Prozentdialogrec* prozent);

// Writes an MBM file (type 'MBM ') with one bitmap: grey at 1 to 8 bits when
// the palette is a grey ramp, else colour with a palette (at least 4 bits),
// 16 bits as 5-6-5 and 32 bits as 24-bit pixels; byte run-length encoded
// unless "save mbn compression" is 1. True when the whole file was written.
bool Psion_mbm_einpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                         Prozentdialogrec* prozent);
