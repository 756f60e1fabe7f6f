// The EPS writer (save code 14) and the SWF writer (save code 61): one page painting the image as a raster,
// as hexadecimal text (method 0), as run-length coded hexadecimal text
// decoded by the file's own prolog (method 1), or as a JPEG stream read
// through the DCTDecode filter (method 2 and above). The settings "save eps
// method", "save eps jpeg quality" and "save eps line ending" choose.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes `quelle` (breite x hoehe pixels of depth 1, 2, 4, 8, 16 or 32; the
// image gives palette and resolutions) to `ziel`. `titel` is the name the
// file's title comment carries (the user's file name; empty: the target's).
// True when the whole file was written; a failed or stopped save replaces
// no file.
bool Epsfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                   Prozentdialogrec* prozent, const Str255& titel = Str255());

// The SWF writer (save code 61): the picture as a JPEG ("save swf quality")
// shown by a one-picture SWF movie. A failed write replaces no file.
bool Swfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);

// The JPEG stream of the source for the EPS and SWF writers: grey (depth 8)
// when the source is 8-bit with a grey ramp palette, else colour (depth
// 32). `qualitaet` is the step 0..4 (other values: 2), mapped onto the
// encoder's scale as 15 + 20 x step. False when the source cannot be read
// or memory runs out.
bool Jpegkomprimieren(const Bildrec* bild, GWorldPtr quelle, std::vector<UInt8>& daten, SInt16& tiefe,
                      SInt32 qualitaet);

// Puts a 1-bit TIFF preview of `quelle` at 72 dpi (the image gives the
// resolutions) before the PostScript text of the EPS file behind the DOS
// binary EPS header. A file that has such a header already, and every
// failure, leaves the file as it was.
void Epsfaddtiffpreview(const Bildrec* bild, GWorldPtr quelle, const FSSpec& ziel, SInt32 modus);

namespace pv::eps {

// The bytes of one row run-length coded as the method-1 prolog decodes
// them: runs of 3 to 128 equal values as 256 - r and the value, other
// values as literals of up to 128 (count - 1, then the values).
void Lauflaengenkodieren(const UInt8* werte, std::size_t n, std::vector<UInt8>& aus);

// "save eps line ending": 0 CR, 1 CR LF, 2 LF, anything else none.
std::string Zeilenende(SInt32 art);

// The EPSI preview's size: the picture fitted into 100 x 100 (never
// enlarged; very narrow pictures keep their size).
void Epsivorschaugroesse(SInt32 breite, SInt32 hoehe, SInt32& pw, SInt32& ph);
// Pixels at 72 dpi of a side of `pixel` pixels at `aufloesung` dpi (the
// 'PICT' and TIFF previews): rounded, at least 1.
SInt32 Vorschaupixel(SInt32 pixel, double aufloesung);

// The size in points of the bounding box: pixels x 72 divided by the
// resolution rounded to whole dots per inch; 0 when that rounds to 0.
SInt32 Punktgroesse(SInt32 pixel, double aufloesung);

}  // namespace pv::eps
