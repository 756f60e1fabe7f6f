// The Atari ST and Falcon picture formats: the shared colour and bit-plane
// conversions, the writers of STAD (PAC), BLD and ISS pictures and the unit
// initialiser. The readers are declared in Raster1Readers.h.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Palette entries 0 to 15 hold raw three-bit ST components (0 to 7); each
// becomes the four-bit level 0, 2, 4, 6, 9, 11, 13, 15 times 0x1111.
void Atarifarbenwandeln(Bildrec* bild);

// Reads the 16 big-endian ST palette words at `daten` (bits 8-10 red, 4-6
// green, 0-2 blue) into palette entries 0 to 15 and converts them.
void Ataripalettelesen(Bildrec* bild, const UInt8* daten);

// Interleaved bit-planes (groups of N big-endian words, word p bit p of 16
// pixels, the top bit leftmost) into chunky pixels, `anzahl` source bytes:
// four planes into 4-bit pixels, two into 2-bit pixels, eight into bytes.
// Source and target must not overlap. A trailing part group is ignored.
void Planes4wandeln(const UInt8* quelle, UInt8* ziel, SInt32 anzahl);
void Planes2wandeln(const UInt8* quelle, UInt8* ziel, SInt32 anzahl);
void Planes8wandeln(const UInt8* quelle, UInt8* ziel, SInt32 anzahl);

// The 320 x 199 16-bit image of a Spectrum 512 picture from its 31,840-byte
// bitmap (four planes of 199 lines x 40 bytes) and its 199 x 48 line
// colours (0RRRRRGGGGGBBBBB): each pixel takes one of the three palettes of
// its line by its colour and column. False after a reported failure.
bool Spectrum512pixelsetzen(Bildrec* bild, const UInt8* bitmap, const UInt16* farben, SInt32 modus,
                            Prozentdialogrec* prozent);

// STAD, save code 36: the image on a 640 x 400 black-and-white page, packed
// in row order ("pM85").
Boolean Paceinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent);
// BLD, save code 52: one bit per pixel, run-length packed when the setting
// "save bld method" is not zero.
Boolean Bldeinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent);
// ISS, save code 45: one-bit images as they are, everything else as grey
// bytes (0 white, 255 black).
Boolean Iss_einpacken(Bildrec* bild, GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent);

// Unit initialiser (runs once).
void Atari_init();
