// RIFF raster files: a fixed big-endian header followed by one (grey) or
// three (red, green, blue) planes of 8-bit samples. A plane is either stored
// plainly, row after row, or as one record per row whose values are
// two-dimensional differences: type (1 byte), first sample (1 byte), payload
// length L (16 bits) and L bytes of payload, padded to an even length (see
// Ebeneentpacken). The reader itself,
// Riffauspacken, is declared with the other core readers in CoreReaders.h.
#pragma once

#include "platform/MacTypes.h"
#include "platform/bytes/ByteReader.h"

struct Bildrec;
struct Prozentdialogrec;

// The file header as read.
struct Riffkopf {
    UInt32 version = 0;              //  0: 0x10000, 0x11000 or 0x20000
    SInt32 hoehe = 0;                //  4: 1 to 2048
    SInt32 breite = 0;               //  6: 1 to 2048
    UInt16 speicherung = 0;          //  8: below 4; bit 0 set: planes stored plainly
    UInt16 art = 0;                  // 10: 0 grey, 2 colour
    UInt16 graustufen = 0;           // 12: size of the grey ramp
    UInt32 ebenenoffset[3] = {};     // 14, 18, 22: where planes 0 to 2 start
};
inline constexpr SInt32 kRiffkopfgroesse = 26;
inline constexpr SInt32 kRiffmaxseite = 2048;

// Reads the header at the reader's position; false when the bytes run out.
bool Riffkopflesen(pv::bytes::ByteReader& leser, Riffkopf& kopf);
// Whether version, height, width and storage lie in their ranges.
bool Riffkopfgueltig(const Riffkopf& kopf);

// Decodes plane `ebene` into byte `zielbyte` of every pixel of the image's
// locked pixel buffer, pixels being `bytespropixel` bytes apart, reading only
// inside the `laenge` bytes of the file. Sets the progress from
// `prozentvon` to `prozentbis` as the rows go by. `ungepackt` is true for a
// plainly stored plane. False when the plane's data stopped early (a record
// of an unknown type or the end of the file): the rows not reached stay as
// they were.
Boolean Ebeneentpacken(Bildrec* bild, SInt16 ebene, SInt16 zielbyte, SInt16 prozentvon, SInt16 prozentbis,
                       const char* puffer, SInt32 laenge, const Riffkopf& kopf, bool ungepackt,
                       SInt16 bytespropixel, SInt32 modus, Prozentdialogrec* prozent);

// Reads one bit-coded difference from the `laenge` bytes at `daten`,
// starting at bit `bitpos` (0 the most significant bit of the first byte),
// and advances `bitpos` by the bits used. Codes: 0 -> 0; 1 0 s -> +-1;
// 1 1 0 s -> +-2; ... seven ones, 0, s -> +-7 (s set: negative); eight ones
// and then 8 bits -> those bits as a byte. Negative values are taken modulo
// 256. False when the code runs past the end of the data (the missing bits
// count as 0).
Boolean Differenzholen(const UInt8* daten, SInt32 laenge, UInt8& wert, SInt32& bitpos);
