// The writers of the Amiga and Atari picture units and of the console C
// source, with the coders their tests check. The readers of these units
// (F_iffauspacken, Mayaauspacken, F_imgauspacken, F_ibmpicauspacken) are
// declared with the other readers in Raster1Readers.h.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// IFF ILBM (save code 5): 1, 2, 4 and 8 bits as that many planes with a
// CMAP, 16 and 32 bits as 24 planes; ByteRun1 unless "save iff method" is
// 1. True when the whole file was written.
Boolean Iffeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent);
// GEM IMG (save code 7): 1 bit with the 8-word header (a set bit is black),
// 2 to 8 bits with the XIMG palette, 16 bits as 15 planes, 32 bits as 24
// planes (or, with "save img method" 2, as RGB bytes per pixel).
Boolean Imgeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent);
// C source for handheld consoles with 15-bit colour (save code 79): size
// defines, the pixels as 16-bit words and, for indexed images, the 15-bit
// palette. `dateiname` is the name the user saves to (the identifier is
// made from it when the settings name none).
Boolean Ndagbaeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                        SInt32 modus, Prozentdialogrec* prozent, const Str255& dateiname);

void Iff_init();
void Img_init();

namespace pv::iff::detail {
// ByteRun1 coding of one plane row, appended to `aus`.
void Byterun1kodieren(const UInt8* q, SInt32 n, std::vector<UInt8>& aus);
}  // namespace pv::iff::detail

namespace pv::gem::detail {
// GEM coding of one line (pattern length 1 or 3), appended to `aus`.
void Gemzeilekodieren(const UInt8* q, SInt32 n, SInt32 musterlaenge, std::vector<UInt8>& aus);
}  // namespace pv::gem::detail
