// Reading and writing single pixels of a locked pixel buffer: the buffer's
// geometry, and packed index values at the depths 1, 2, 4 and 8 (pixel 0 is
// the most significant bits of the first byte).
#pragma once

#include <algorithm>
#include <cstddef>

#include "bridges/PrvGWorld.h"
#include "platform/MacTypes.h"

namespace pv::processing::detail {

// A snapshot of the buffer's geometry that does not own the pixels. `basis` is a raw address, so
// the buffer has to stay locked while this is in use.
struct Pixel {
    UInt8* basis = nullptr;
    std::size_t zeilenbytes = 0;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    int tiefe = 0;

    explicit Pixel(GWorldPtr gw) {
        basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        zeilenbytes = std::size_t(std::max<SInt32>(0, PrvGetRowBytes(gw)));
        PrvGetGWorldSize(gw, &breite, &hoehe);
        tiefe = PrvGetPixelDepth(gw);
        // Without pixels the size becomes zero, so loops over rows and columns do nothing.
        if (!basis) breite = hoehe = 0;
    }
    UInt8* Zeile(SInt32 y) const { return basis + zeilenbytes * std::size_t(y); }
};

// Neither this nor Indexschreiben checks `x`; the caller keeps it within the row.
inline UInt32 Indexlesen(const UInt8* zeile, int tiefe, SInt32 x) {
    switch (tiefe) {
        case 8: return zeile[x];
        // For x = 5 this reads byte 2 with shift 0, the low four bits; x = 4 takes the high four.
        case 4: return (zeile[x >> 1] >> ((1 - (x & 1)) * 4)) & 0x0F;
        case 2: return (zeile[x >> 2] >> ((3 - (x & 3)) * 2)) & 0x03;
        default: return (zeile[x >> 3] >> (7 - (x & 7))) & 0x01;
    }
}

inline void Indexschreiben(UInt8* zeile, int tiefe, SInt32 x, UInt32 v) {
    switch (tiefe) {
        case 8: zeile[x] = UInt8(v); break;
        case 4: {
            const int sh = (1 - (x & 1)) * 4;
            // Only this pixel's bits are cleared and replaced, so its neighbour in the byte
            // survives, and masking `v` keeps excess bits out.
            zeile[x >> 1] = UInt8((zeile[x >> 1] & ~(0x0F << sh)) | ((v & 0x0F) << sh));
            break;
        }
        case 2: {
            const int sh = (3 - (x & 3)) * 2;
            zeile[x >> 2] = UInt8((zeile[x >> 2] & ~(0x03 << sh)) | ((v & 0x03) << sh));
            break;
        }
        default: {
            const int sh = 7 - (x & 7);
            zeile[x >> 3] = UInt8((zeile[x >> 3] & ~(1 << sh)) | ((v & 1) << sh));
            break;
        }
    }
}

}  // namespace pv::processing::detail
