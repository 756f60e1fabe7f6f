// Windows and OS/2 device-independent bitmaps: the row decoders that the BMP
// reader (Bmpauspacken, formats/core/CoreReaders.h) shares with the readers
// of formats that embed such bitmaps (icons, metafiles).
//
// Every decoder writes into a locked 8-bit or 32-bit pixel buffer given by
// the address of its first (top) row and its row bytes; the source rows are
// stored bottom-up (the first row in the data is the bottom row of the
// picture). Sources are read from the block `puffer` only before the index
// `ende` (or `datenende`); what lies beyond gives zero pixels, so no decoder
// reads outside the data it is given. 32-bit output pixels are the four
// bytes alpha, red, green, blue.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;
struct Prozentdialogrec;

// Run-length encoded rows (RLE8: 8-bit pixels; RLE4: 4-bit pixels, two per
// byte, high nibble first). `pos` is where the codes start in `puffer`; it is
// left behind the last code read. The whole pixel data (`byteanzahl` bytes)
// is cleared first. Decoding stops at the end-of-bitmap code, when the rows
// run past the top row, or at `datenende`. Runs and literal blocks never
// write outside the row they start in. Without `quiet` the progress follows
// the rows. The image's format name gets the run-length variant's name
// appended (program string 226 for RLE8, 225 for RLE4).
void Dekomprimieren8(Bildrec* bild, const char* puffer, SInt32& pos, Ptr pixeldaten, SInt32 datenende,
                     SInt32 byteanzahl, SInt32 zeilenbytes, SInt32 hoehe, bool quiet, SInt32 modus,
                     Prozentdialogrec* prozent);
void Dekomprimieren4(Bildrec* bild, const char* puffer, SInt32& pos, Ptr pixeldaten, SInt32 datenende,
                     SInt32 byteanzahl, SInt32 zeilenbytes, SInt32 hoehe, bool quiet, SInt32 modus,
                     Prozentdialogrec* prozent);

// 32-bit rows (blue, green, red, alpha; width times 4 bytes per row) from
// `datenoffset` into 32-bit pixels. A pixel whose last byte would lie at or
// beyond `ende` becomes four zero bytes.
void Bmp32dekomp(const char* puffer, Ptr pixeldaten, SInt32 breite, SInt32 hoehe, SInt32 datenoffset,
                 SInt32 zeilenbytes, SInt32 ende);
// 24-bit rows (blue, green, red; rows padded to a multiple of 4 bytes) into
// 32-bit pixels with alpha 0. `unbenutzt` is not looked at. Pixels beyond
// `ende` as above.
void Bmp24dekomp(const char* puffer, Ptr pixeldaten, SInt32 breite, SInt32 hoehe, SInt32 datenoffset,
                 SInt32 zeilenbytes, SInt16 unbenutzt, SInt32 ende);
// 16-bit little-endian rows (padded to a multiple of 4 bytes) into 32-bit
// pixels with alpha 0. The layout follows the setting "open bmp 1516 bit":
// 1 is 5-5-5, 2 is 5-6-5 read with five bits of green, 0 (automatic) 5-6-5
// for 16 bits per pixel with compression 3 (bit fields), else 5-5-5. Pixels
// whose two bytes are not both before `ende` are black.
void Bmp16dekomp(const char* puffer, Ptr pixeldaten, SInt32 breite, SInt32 hoehe, SInt32 datenoffset,
                 SInt32 zeilenbytes, SInt16 bitspropixel, SInt32 kompression, SInt32 ende);
