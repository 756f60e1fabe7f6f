// Writers of the small texture and cel formats, called by the save routine
// with the standard writer arguments (image record, source pixel buffer,
// width, height, target, alert kind, progress). Each returns true when the
// whole file was written.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Softimage PIC: run-length coded colour packet, and an alpha packet when
// the image has an alpha channel.
bool Softimageeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                        Prozentdialogrec* prozent);

// DirectDraw Surface: one DXT1, DXT3 or DXT5 surface ("save dds method"
// 0 or 1, 2, 3) of a 32-bit image; method 0 writes the DXT1 surface opaque,
// method 1 keeps one bit of alpha.
bool Ddseinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);

// KiSS CEL: 4, 8 or 32-bit cells; with "save cel method" 2 (the second
// choice of its dialog) indexed images also get their KCF palette file
// beside the cell.
bool Cel_einpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                   Prozentdialogrec* prozent);

// HTML slice page (save code 44): the image cut along its slices into cell
// images and an HTML table that puts them together with the slices' links,
// or ("save only slice images") one image file per slice.
bool Sliceeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                    Prozentdialogrec* prozent);

namespace pv::slices {
// Text for an HTML attribute value or element content (&, <, >, quotes and
// control characters as character references).
std::string Htmlmaskieren(const std::string& text);
}  // namespace pv::slices

// One row of a pixel buffer of any depth as 32-bit alpha, red, green, blue
// pixels: indexed pixels take their colour from `tabelle` (256 entries of
// 0x00RRGGBB) with alpha 0, 16-bit pixels widen their 5-bit components,
// 32-bit pixels are copied.
void Softimagezeilenach32bit(GWorldPtr puffer, SInt32 breite, const UInt8* zeile, UInt8* ziel,
                             const UInt32* tabelle);
