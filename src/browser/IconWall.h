// The icon wall (IconWall.cpp): an image saved as a grid of small files in
// the target's folder, each carrying one 32 x 32 piece of the image as its
// custom icon and placed at the piece's position in the folder window.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// The most tiles a wall has: the 12-character names spell the tile number
// in base two, so a larger image is refused before anything is written.
inline constexpr SInt32 kIconwandhoechstzahl = 4096;

// The name of tile n: character i (1 to 12) a space when bit 12 - i of n is
// set, else a tab.
Str255 Iconwandname(SInt32 n);

// Writes the wall of `quelle` (width x height pixels) beside `ziel`: tiles
// numbered row by row, each a file with only a resource fork ('icns' with
// "save finder picture with icns" 1, icl8, icl4 with "save icon wand 4
// bit", ICN#, all -16455), its Finder location (column x 32 + "save icon
// wand x", row x 32 + "save icon wand y") and its custom-icon flag; blank
// tiles only with "save icon wand white". Errors, and images of more than
// 4,096 tiles, are reported by the report context `modus`. True when the
// wall was written.
bool Iconwandeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                       SInt32 modus, Prozentdialogrec* prozent);

// The 6,960-byte 'icns' family of one tile from its ICN#, icl4, icl8, il32
// and l8mk data.
Handle Iconwandfamilie(const UInt8* icnmaske, const UInt8* icl4, const UInt8* icl8, const UInt8* il32,
                       const UInt8* l8mk);
