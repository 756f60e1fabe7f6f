// Test support for the IFF and GEM tests: IFF chunks and forms built from
// bytes, planar bodies, and the readers called as the open routine calls them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formats/raster1/IffFormats.h"
#include "formats/raster1/Raster1Readers.h"
#include "raster_test_support.h"

namespace pviff {

using pvraster::Bytes;

inline void Be16(Bytes& b, UInt32 v) { b.insert(b.end(), {UInt8(v >> 8), UInt8(v)}); }
inline void Be32(Bytes& b, UInt32 v) { b.insert(b.end(), {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}); }
inline Bytes Cat(std::initializer_list<Bytes> teile) {
    Bytes b;
    for (const Bytes& t : teile) b.insert(b.end(), t.begin(), t.end());
    return b;
}

// A chunk with its pad byte; a FORM of a type around chunks.
inline Bytes Chunk(const char* id, const Bytes& daten) {
    Bytes b(id, id + 4);
    Be32(b, UInt32(daten.size()));
    b.insert(b.end(), daten.begin(), daten.end());
    if (daten.size() & 1) b.push_back(0);
    return b;
}
inline Bytes Form(const char* typ, const Bytes& inhalt) {
    Bytes b = {'F', 'O', 'R', 'M'};
    Be32(b, UInt32(inhalt.size() + 4));
    b.insert(b.end(), typ, typ + 4);
    b.insert(b.end(), inhalt.begin(), inhalt.end());
    return b;
}

inline Bytes Bmhd(UInt32 breite, UInt32 hoehe, UInt8 ebenen, UInt8 maske = 0, UInt8 kompression = 0) {
    Bytes d;
    Be16(d, breite);
    Be16(d, hoehe);
    Be32(d, 0);
    d.insert(d.end(), {ebenen, maske, kompression, 0, 0, 0, 1, 1});
    Be16(d, breite);
    Be16(d, hoehe);
    return Chunk("BMHD", d);
}
inline Bytes Camg(UInt32 modus) {
    Bytes d;
    Be32(d, modus);
    return Chunk("CAMG", d);
}
// A CMAP of `n` entries: entry i is (i, 255 - i, 3 i).
inline Bytes Cmap(int n) {
    Bytes d;
    for (int i = 0; i < n; ++i) d.insert(d.end(), {UInt8(i), UInt8(255 - i), UInt8(3 * i)});
    return Chunk("CMAP", d);
}

// The uncompressed planar rows of a picture whose pixel (x, y) has the
// value `wert`; with `maske` a plane of 0xFF bytes follows each row.
inline Bytes Ebenen(int breite, int hoehe, int ebenen, const std::function<UInt32(int, int)>& wert, bool maske = false) {
    const int eb = (breite + 15) / 16 * 2;
    Bytes b;
    for (int y = 0; y < hoehe; ++y) {
        for (int p = 0; p < ebenen; ++p) {
            Bytes zeile(std::size_t(eb), 0);
            for (int x = 0; x < breite; ++x)
                if (wert(x, y) >> p & 1) zeile[std::size_t(x >> 3)] |= UInt8(0x80 >> (x & 7));
            b.insert(b.end(), zeile.begin(), zeile.end());
        }
        if (maske) b.insert(b.end(), std::size_t(eb), 0xFF);
    }
    return b;
}

inline bool Ifflesen(Bildrec* b, Ptr p, SInt32 n) {
    bool abgebrochen = false;
    return F_iffauspacken(b, p, n, Str255("test.iff"), 1, nullptr, abgebrochen);
}
inline bool Mayalesen(Bildrec* b, Ptr p, SInt32 n) { return Mayaauspacken(b, p, n, 1, nullptr); }

}  // namespace pviff
