// TGA files (version 1 header; the version 2 footer and extension area are
// neither read nor written). The reader, Tgaauspacken, is declared with the
// other core readers (LaterCoreReaders.h).
//
// Header, 18 bytes, little-endian:
//   0  ID length            1  colour map type       2  image type
//   3  first map entry      5  map length            7  map entry size
//   8  x origin            10  y origin             12  width
//  14  height              16  pixel depth          17  descriptor (bit 5: top row first)
// then the ID, the colour map and the pixel data.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes `quelle` (1 to 8, 16 or 32 bits) as a TGA file of type 'TPIC':
// run-length encoded unless "save tga method" is 1 (or the depth is below 8),
// rows bottom-up, 32 bits only when the image has an alpha channel. True
// when the whole file was written.
bool Tgaeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
