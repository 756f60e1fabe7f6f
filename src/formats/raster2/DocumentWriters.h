// Writers that wrap the image in a text document (RTF with a hexadecimal
// picture, SVG with an embedded raster file), the writers of the IM and
// IBL/QTL pictures, and the pieces of their formats the tests look at.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// RTF, save code 38: the image as a 72-dpi Macintosh picture in hexadecimal.
bool Rtfeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// Writes the bytes as lines of `zeichen` upper-case hexadecimal digits, CR LF
// between lines, with progress and Stop; true when all was written and the
// user did not stop.
bool Rtfhexschreiben(SInt16 datei, const UInt8* daten, SInt32 laenge, SInt32 zeichen, SInt32 modus,
                     Prozentdialogrec* prozent);

// SVG, save code 72: one image element carrying a GIF, JPEG or PNG file
// ("save svg method" 0, 1, 2) as Base64 data; `name` is the element's id.
bool Svgeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                  const Str255& name, SInt32 modus, Prozentdialogrec* prozent);

// IM, save code 68: run-length coded 32-bit pixels (red, green, blue, alpha).
bool Imeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                 Prozentdialogrec* prozent);

// IBL (kind 1, save code 81) and QTL (kind 0, save code 82): 16-bit pixels
// of one alpha bit and five bits per colour.
bool Ibl_qtl_einpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                       SInt32 modus, Prozentdialogrec* prozent, SInt32 art);

namespace pv::impicture::detail {
// One row of 32-bit pixels coded as IM runs: control bytes (L - 1 for a
// repeat run with one pixel value, 0x80 + L - 1 for a literal run of L
// values) and pixel values (red, green, blue, alpha) appended.
void Imzeilekodieren(const UInt8* zeile, SInt32 breite, std::vector<UInt8>& steuer, std::vector<UInt8>& pixel);
}  // namespace pv::impicture::detail

namespace pv::smallpictures::detail {
// One line of a BAYO tile from `pos` into `zeile` (tw pixels, runs cut at
// the edge); `pos` is left after it. False when the data ends first.
bool Bayozeiledekodieren(const UInt8* d, SInt64 laenge, SInt64& pos, UInt8* zeile, SInt32 tw);
}  // namespace pv::smallpictures::detail

namespace pv::docwriters::detail {
// The start of the SVG document up to the comma after "base64" (lines end
// in CR) for a picture of the method's format (0 GIF, 1 JPEG, 2 PNG); the id
// is the name with XML's special and all non-ASCII characters as character
// references.
std::string Svgkopf(const Str255& name, SInt32 breite, SInt32 hoehe, SInt32 methode);
}  // namespace pv::docwriters::detail
