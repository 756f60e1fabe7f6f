// What the readers of the small legacy and home-computer formats share: a
// bounds-checked view of the file's bytes, the decoded rows a reader fills
// before the image's pixel buffer is made from them, the upper-cased
// extension of a name, and the unit initialisers of these readers.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

namespace pv::raster {
class Schreibpuffer;
}

// Unit initialisers (each runs once).
void Cgdos_init();
void Japan_init();
void Tim_init();

namespace pv::legacy {

// The file's bytes; a byte outside them reads as 0.
struct Quellbytes {
    const UInt8* p = nullptr;
    SInt64 n = 0;
    Quellbytes(const void* daten, SInt64 laenge) : p(static_cast<const UInt8*>(daten)), n(daten ? laenge : 0) {}
    bool Hat(SInt64 pos, SInt64 anzahl) const { return pos >= 0 && anzahl >= 0 && pos <= n && anzahl <= n - pos; }
    UInt8 B(SInt64 i) const { return i >= 0 && i < n ? p[i] : 0; }
    UInt32 W16le(SInt64 i) const { return UInt32(B(i)) | UInt32(B(i + 1)) << 8; }
    UInt32 W16be(SInt64 i) const { return UInt32(B(i)) << 8 | UInt32(B(i + 1)); }
    UInt32 W32le(SInt64 i) const { return W16le(i) | W16le(i + 2) << 16; }
    UInt32 W32be(SInt64 i) const { return W16be(i) << 16 | W16be(i + 2); }
    bool Gleich(SInt64 pos, const char* text) const {
        const SInt64 k = SInt64(std::strlen(text));
        return Hat(pos, k) && std::memcmp(p + pos, text, std::size_t(k)) == 0;
    }
    // Copies up to `anzahl` bytes from `pos` (as far as the data reaches);
    // the number copied.
    SInt64 Kopieren(SInt64 pos, UInt8* ziel, SInt64 anzahl) const;
};

// Rows decoded by a reader: `hoehe` rows of `zeilenbytes` bytes, zeroed.
struct Zeilenpuffer {
    SInt32 breite = 0, hoehe = 0, zeilenbytes = 0;
    std::vector<UInt8> daten;
    // Makes the rows for a breite x hoehe image; a size beyond the pixel
    // ceiling or no memory is reported (status alert in `modus`) and false.
    bool Anlegen(SInt32 b, SInt32 h, SInt32 zb, SInt32 modus);
    UInt8* Zeile(SInt32 y) { return daten.data() + std::size_t(y) * std::size_t(zeilenbytes); }
    const UInt8* Zeile(SInt32 y) const { return daten.data() + std::size_t(y) * std::size_t(zeilenbytes); }
};

// Sets the record's size and depth and makes its pixel buffer (colour table
// from the record's palette) holding the rows; true when it was made (a
// failure was reported in `modus`).
bool Bildmachen(Bildrec* bild, const Zeilenpuffer& z, SInt16 tiefe, SInt32 modus);

// Rows stored as they are: hoehe rows of `zeilenbytes` bytes from `pos` (as
// far as the data reaches; the rest zero), every byte inverted when asked,
// made into the record's pixel buffer of depth `tiefe`.
bool Rohbildmachen(Bildrec* bild, const Quellbytes& d, SInt64 pos, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes,
                   SInt16 tiefe, SInt32 modus, bool invertieren = false);

// Asks which mode a QL screen is shown in (the general two-choice dialog,
// preset from "open ql method", which keeps the answer): true with
// `modus4` for OK, false for Cancel.
bool Qlmodusfragen(bool& modus4);

// The end of a read: with `ok` the format's name (program string `name`,
// or the text `text`) and code go into the record; the timing stops. `ok`.
bool Lesenabschliessen(Bildrec* bild, bool ok, SInt16 name, OSType code);
bool Lesenabschliessen(Bildrec* bild, bool ok, const Str255& text, OSType code);

// Writes a black-and-white file of type `typ`: the source at breite x hoehe
// and 1 bit (itself when it already is, else a copy error-diffused to 1 bit
// and scaled to fit) is handed to `schreiben` with the file's buffered
// output; the file replaces its target only when every write succeeded.
// Out of memory and file errors are reported with the file's name.
bool Einbitdateischreiben(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, OSType typ, SInt32 modus,
                          const std::function<void(GWorldPtr seite, pv::raster::Schreibpuffer& aus)>& schreiben);

// The upper-cased extension of a file name (empty without one).
Str255 Endung(const Str255& name);

// A 6-bit palette component widened to 8 bits.
inline UInt8 Sechsbit(UInt8 v) {
    return UInt8((v & 63) * 4 + (v & 63) / 16);
}

}  // namespace pv::legacy
