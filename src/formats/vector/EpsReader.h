// The EPS and PostScript reader's pieces that work on the file in memory:
// hexadecimal comment blocks (Photoshop resources, ICC profiles) and the
// raster a "%ImageData:" comment describes. The reader itself
// (Epsfauspacken) is declared with the other readers in VectorReaders.h.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// The bytes of the hexadecimal comment block that starts with the line
// beginning `anfang` (searched from `pos`) and ends with the line starting
// with `ende`: each line loses up to two leading "%" and then up to two
// leading blanks, and is read as pairs of hexadecimal digits (anything else
// counts as 0, an odd last digit is dropped). `pos` is left after the last
// line read. A handle of the bytes, nil (and false) when no byte was found.
Boolean Hexblockauslesen(const char* daten, SInt32& pos, const Str255& anfang, const Str255& ende, Handle& block,
                         SInt32& anzahl, SInt32 laenge);
// 16 x first + second; each digit '0'-'9', 'A'-'F', 'a'-'f', anything else 0.
UInt8 Hexpaarwert(char erste, char zweite);
// One sample: encoding 1 a byte, 2 a hexadecimal pair (after one CR and one
// LF that may come first); 0 at or past the end.
UInt8 Imagedatasamplelesen(const char* daten, SInt32& pos, SInt32 kodierung, SInt32 laenge);

namespace pv::eps {

// The seven integers and the marker of a "%ImageData:" comment.
struct Imagedata {
    SInt32 spalten = 0, zeilen = 0, bits = 0, modus = 0, zusatzkanaele = 0, block = 0, kodierung = 0;
    Str255 marke;
    SInt32 nachkommentar = 0;  // position after the quoted marker
};
// Finds and reads the comment within the first 102,400 bytes.
bool Imagedatalesen(const char* daten, SInt32 laenge, Imagedata& d);
// The direct read into the image (its pixel buffer, size, depth, palette,
// CMYK mark, embedded profile). False when the comment is missing or
// refused (a mode other than 1 to 4, an encoding other than 1 and 2, a size
// that is zero, negative or beyond the pixel ceiling, no marker line): the
// caller then renders the file. A buffer that cannot be made is reported.
bool Imagedatadirektlesen(Bildrec* bild, const char* daten, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// The four plates of a separation combined into the K plate's buffer: ink
// = 255 - the red byte of the C, M and Y plates, 255 - the blue byte of the
// K plate. False (nothing changed) when a plate is missing or differs from
// the K plate in size or depth (32 bits each).
bool Plattenvereinen(Bildrec* bild, GWorldPtr c, GWorldPtr m, GWorldPtr y);

}  // namespace pv::eps
