// The Windows icon, cursor and favicon writers.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes one picture of at most 256 x 256 pixels as an icon (art 0, save
// code 37, type 'ICO ') or a cursor (art 1, save code 59, type 'CUR '),
// padded to a multiple of 8 pixels with transparent pixels. Sources of 1, 4
// and 8 bits are written indexed, all others as direct colour: with an 8-bit
// mask (the alpha channel, 0 opaque) as 32-bit pixels with their alpha, else
// as 24-bit pixels. The mask may also be 1 bit deep (set bits opaque); it
// becomes the AND mask. Larger images are refused with message 54 (icon)
// or 137 (cursor); unusual sizes are written after note 52.
bool Icoeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, GWorldPtr maske,
                  SInt16 art, SInt32 modus, Prozentdialogrec* prozent);
// Save code 78: the image fitted into 16 x 16 pixels (proportions kept,
// centred, the rest transparent), written as a 32-bit icon with alpha.
bool Faviconeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, GWorldPtr maske,
                      SInt32 modus, Prozentdialogrec* prozent);
