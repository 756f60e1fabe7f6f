// The writers of the Palm picture databases and the Palm save entry.
//
// Each takes the source pixel buffer, its width and height, the target file
// and the name the user saves under (the database's name comes from it),
// and returns true only when the whole file was written: a failed write or
// close is reported and leaves the target as it was.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// TealPaint: one 160 x 160 record, 1-bit for a 1-bit source, else 8-bit
// Palm colours, dithered.
Boolean Tealpaintpdbeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                              const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent);
// FireViewer ('vIMG'/'View'): at least 160 x 160, 1 to 16 bits as "save
// fireviewer colors" says, in records of at most 32,000 bytes of rows.
Boolean Fireviewerpdbeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                               const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent);
// TinyViewer ('vIMG'/'KSic'): 1-bit or 2-bit grey, one record.
Boolean Tinyviewerpdbeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                               const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent);
// MonkeyLogo (72 x 14, `logo`) or MonkeyCard (72 x 28), 1-bit, with the
// first 32 or 130 bytes of the comment as its text.
Boolean Monkeylogocardeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                                const Str255& dateiname, bool logo, SInt32 modus, Prozentdialogrec* prozent);
// The photo database ('Foto'): the image as a JPEG file cut into records.
Boolean Jpegpdbeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                         const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent);
// Save code 43: the writer "save palm method" chooses (0 FireViewer, 1
// TinyViewer, 2 TealPaint, 3 MonkeyLogo, 4 MonkeyCard, 5 photo); its
// format code and format name number are set whatever its result. Any
// other value writes nothing and gives false.
Boolean Palmeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                      const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent, OSType& formatcode,
                      SInt16& formatname);
// Save code 67: the PGPF photo database, a 44 x 44 thumbnail and the
// picture in tiles.
Boolean Pgpfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                      const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent);

namespace pv::palm {
// The run-length codings of the writers (the readers' counterparts): the
// FireViewer coding of one record's rows, the TinyViewer coding of the
// whole picture, and a PGPF tile of units of 1 or 2 bytes (with its leading
// 16-bit length).
std::vector<UInt8> Fireviewerkodieren(const UInt8* s, std::size_t n);
std::vector<UInt8> Tinyviewerkodieren(const UInt8* s, std::size_t n);
std::vector<UInt8> Pgpfkachelpacken(const UInt8* s, std::size_t n, int einheit);
}  // namespace pv::palm
