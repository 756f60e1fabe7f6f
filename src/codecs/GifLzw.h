// Decoders of GIF image data (variable-width LZW, codes least significant
// bit first) that write pixels straight into the rows of a locked pixel
// buffer: one byte per pixel, or two 4-bit pixels per byte (the first in the
// high nibble; an odd row ends with the last pixel in the high nibble and 0
// in the low one). The caller has joined the data sub-blocks into one run
// and owns the working tables; nothing is allocated and nothing is written
// outside the bytes that hold the rows' pixels.
#pragma once

#include "platform/MacTypes.h"

// Arguments: the code stream and its length, the first row, the code width
// at the start (minimum code size + 1) and its mask, the first free code
// (end + 1), the clear and end codes, the index into `breitentabelle` of the
// width to restore after a clear code, the mask table (2^w - 1 for w = 0 to
// 12), the prefix and suffix tables and the stack (4,096 entries each), the
// pixels per row, the number of rows and the bytes from one row to the next.
// Result 0 when decoding ended after the last row (at the end code or
// before it), or on a code beyond the table read exactly at the end of the
// data; 1 when the data ran out before, the end code came before the last
// row, or a code beyond the table came earlier.
SInt32 GifLzwDecode8(const UInt8* daten, UInt8* ausgabe, SInt32 codebreite, SInt32 codemaske, SInt32 freiercode,
                     SInt32 datenlaenge, SInt32 clearcode, SInt32 endcode, SInt32 breitenindex,
                     const SInt16* breitentabelle, const UInt32* maskentabelle, UInt16* prefix, UInt16* suffix,
                     UInt16* stapel, SInt32 zeilenbreite, SInt32 zeilenanzahl, SInt32 zeilenschritt);
SInt32 GifLzwDecodePacked(const UInt8* daten, UInt8* ausgabe, SInt32 codebreite, SInt32 codemaske, SInt32 freiercode,
                          SInt32 datenlaenge, SInt32 clearcode, SInt32 endcode, SInt32 breitenindex,
                          const SInt16* breitentabelle, const UInt32* maskentabelle, UInt16* prefix, UInt16* suffix,
                          UInt16* stapel, SInt32 zeilenbreite, SInt32 zeilenanzahl, SInt32 zeilenschritt);
