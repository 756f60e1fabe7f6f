// Texts of an image's information: its size in the display unit, resolution,
// colour depth, frames, memory, format, file size and dates, compression,
// opening time, comment, IPTC fields and EXIF items. Every text is built on
// request from the image record; nothing is kept here. Texts are Mac Roman
// Str255; where a field may hold characters Mac Roman lacks (long file
// names, comments, IPTC texts), the whole text is also given as UTF-8.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct ExifInfo;

// Field codes of Getpictureinformation: 0 to 13 file and image facts,
// 100 to 199 IPTC fields (code - 100 the IPTC sub-code), 200 to 299 EXIF
// items (item code - 199 of the EXIF item list).
inline constexpr SInt32 kInfofelddateiname = 0;
inline constexpr SInt32 kInfofeldiptc = 100;
inline constexpr SInt32 kInfofeldexif = 200;

// Image pixel coordinates as texts in the display unit, without the unit's
// name; for an unknown unit the texts are left as they are.
void Koordinatenumrechnen(SInt32 x, SInt32 y, Str255& xtext, Str255& ytext, const Bildrec* bild);

// The text of one information field; `unicode` receives the full text as
// UTF-8 where the field can hold more than the Mac Roman text (else empty).
// `mitlabel` matters only for the EXIF codes: their text starts with the
// item's name. Always noErr: a missing value gives empty texts.
OSErr Getpictureinformation(Bildrec* bild, SInt32 feldcode, Str255& text, std::string& unicode, bool mitlabel);
// The same without the UTF-8 text and without labels.
OSErr Getpictureinformation(Bildrec* bild, SInt32 feldcode, Str255& text);

// Label and value of one of the fixed fields of an image's information:
// index -1 the file name, 0 to 9 size, resolution, depth, frames, memory,
// format, file size, compression, opening time and Finder comment. Any other
// index gives two empty texts. The file name is the whole name in UTF-8 when
// the file record holds a stand-in or the image a long Unicode name.
void Bildinfofeldholen(Bildrec* bild, SInt32 index, Str255& label, Str255& wert);

// One line per field code of the list (list[0] the count, then the codes),
// each the field's text with its label, in UTF-8 and ended by a carriage
// return. When any line was made, `text` becomes a new handle with them (the
// caller's old handle is not released); otherwise it is left as it was.
void Settexthdlfromsettings(Bildrec* bild, Handle& text, const SInt32* liste);

// The colour depth text of the image.
void Farbstrholen(const Bildrec* bild, Str255& text);

// Width and height in the display unit: "w" "x" "h", a blank and the unit.
void Bildmasstextholen(const Bildrec* bild, SInt32 breite, SInt32 hoehe, Str255& text);

// The text of IPTC sub-code `art` of the record (empty for none).
void Iptcfeldtextholen(Str255& text, SInt32 art, Handle iptc, std::string& unicode);

namespace pv::tools {

// The GPS position of an EXIF record in signed degrees (north and east
// positive); false when the record has no complete position.
bool Exifgpsposition(ExifInfo* exif, double& breite, double& laenge);

// One pixel count in a display unit (1 pixels, 2 mm, 3 cm, 4 inches, 5
// points, 6 picas) at the resolution in dots per inch, with the number of
// decimals `dezimalen` gives per unit (index = unit); false and no text for
// an unknown unit or a resolution of 0 or less at a unit other than pixels.
bool Pixelineinheit(double wert, double aufloesung, SInt32 einheit, const SInt16 (&dezimalen)[7], Str255& text);

// The decimals of the units in information texts.
inline constexpr SInt16 kInfotextdezimalen[7] = {0, 0, 1, 2, 2, 1, 1};

}  // namespace pv::tools
