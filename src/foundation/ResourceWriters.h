// Images written into resource files: the colour icon ('cicn' 128 in a file
// of type 'cicn'), assembled byte by byte (ResourceWriters.cpp).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// Writes the pixel buffer `quelle` (width x height, locked by the caller) as
// colour icon 'cicn' 128, named with the file name, into a new resource file
// of creator 'PXVN' and type 'cicn' (an old target is replaced). The image's
// alpha channel becomes the mask (all opaque without one); depths up to 8
// carry the image's palette. False after an alert with the status and the
// file name.
bool Cicnspeichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus);

namespace pv::resimages {
// The bytes of the colour icon of `quelle` (see Cicnspeichern); paramErr for
// a size the layout cannot hold (sides above 32,767 pixels, rows above
// 32,767 bytes) or a depth other than 1, 2, 4, 8, 16 and 32.
OSErr Cicnbauen(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, std::vector<UInt8>& out);
}  // namespace pv::resimages
