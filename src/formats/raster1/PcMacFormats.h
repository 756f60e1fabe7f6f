// The writers of the small PC, Mac and text picture formats (TRS-80 screen,
// colour pattern resource, IP phone image, numeric text images, X-Face) and
// the helpers their readers share. Every writer creates its file with the
// safe save of Dateianlegenundoeffnen, writes through a buffer that stops at
// the first failed write and returns true only when the whole file was
// written and closed.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Parameterrec;
struct Prozentdialogrec;

// The palette of a Dr. Halo picture from the PAL file beside the CUT file
// (its name ending in upper-case "CUT" with that replaced by "PAL"); without
// one the system 8-bit palette.
void Drhalopalettelesen(Bildrec* bild, const FSSpec& datei);

// TRS-80 screen, save code 23: 640 x 240 at 1 bit, 19,200 bytes, a set bit
// white.
Boolean Trs80einpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent);

// Colour pattern, save code 24: resource 'ppat' 128 in the file's resource
// fork (sides 8 times a power of two).
Boolean Ppateinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                      Prozentdialogrec* prozent);

// IP phone image, save code 70: an XML text with 2-bit grey pixels in
// hexadecimal.
Boolean Ciscoeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus);

// Numeric text images, save code 35: pixel values (and palette, or one file
// per colour channel) as tab-separated decimal numbers. `ziel` is the file
// written for the chosen file (it holds the pixels, or for images deeper
// than 8 bits only the header line); the palette and channel files are
// named after `benannt`, the file the user chose.
Boolean Asciieinpacken(Bildrec* bild, GWorldPtr quelle, const FSSpec& ziel, const FSSpec& benannt, SInt32 modus,
                       Prozentdialogrec* prozent);
// The text options dialog (300): 1 OK (the settings stored), 2 Cancel.
SInt16 Asciioptionendialog();
// Copies the text-image settings the dialog stores from the settings record
// into `ziel` (a read's copy of its settings), so that a read after the
// dialog sees the answers.
void Textoptionenuebernehmen(Parameterrec& ziel);

// X-Face: the printable code of the face (the source scaled to 48 x 48 and
// brought to 1 bit where it is not that already; with `warnen` a note says
// so). False after a reported failure.
bool Xfacetexterzeugen(GWorldPtr quelle, std::string& text, bool warnen, const Str255& dateiname, SInt32 modus);
// X-Face, save code 42: the code as a text file.
Boolean Xfaceeinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus);

// Unit initialisers (each runs once).
void Drhalo_init();
void Imagelab_init();

namespace pv::pcmac {
// A view of a file in memory in a byte order (`le` little-endian): every read
// is checked, and bytes outside the file read as zero.
struct Dateisicht {
    const UInt8* d;
    SInt64 n;
    bool le = true;
    UInt8 b(SInt64 i) const { return i >= 0 && i < n ? d[i] : 0; }
    UInt32 u16(SInt64 i) const { return le ? UInt32(b(i) | (b(i + 1) << 8)) : UInt32((b(i) << 8) | b(i + 1)); }
    UInt32 u32(SInt64 i) const {
        return le ? UInt32(b(i)) | (UInt32(b(i + 1)) << 8) | (UInt32(b(i + 2)) << 16) | (UInt32(b(i + 3)) << 24)
                  : (UInt32(b(i)) << 24) | (UInt32(b(i + 1)) << 16) | (UInt32(b(i + 2)) << 8) | UInt32(b(i + 3));
    }
    UInt64 u64(SInt64 i) const {
        return le ? UInt64(u32(i)) | (UInt64(u32(i + 4)) << 32) : (UInt64(u32(i)) << 32) | UInt64(u32(i + 4));
    }
    // Signed 16- and 32-bit values in the view's order.
    SInt32 s16(SInt64 i) const { return SInt16(UInt16(u16(i))); }
    SInt32 s32(SInt64 i) const { return SInt32(u32(i)); }
    // Whether [ab, ab + anzahl) lies inside the file.
    bool passt(SInt64 ab, SInt64 anzahl) const { return ab >= 0 && anzahl >= 0 && ab <= n && anzahl <= n - ab; }
    // Copies `anzahl` bytes from `ab`; what lies outside the file is zero.
    void kopieren(UInt8* ziel, SInt64 ab, SInt64 anzahl) const {
        for (SInt64 i = 0; i < anzahl; ++i) ziel[i] = b(ab + i);
    }
};

// Sets the record's size and depth and makes its pixel buffer (the palette
// set before; a failure reported in `modus`).
bool Pufferanlegen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus);
// The end of a successful read: unlocks the pixel buffer, sets the format
// name (program string `name`) and code, stops the timing; true.
bool Lesenfertig(Bildrec* bild, SInt16 name, OSType code);

// Whether a 1-bit buffer's colour table has its lighter colour at entry 1
// (a set bit is white), as opposed to the system table (a set bit black).
bool Bit1istweiss(GWorldPtr gw);
}  // namespace pv::pcmac
