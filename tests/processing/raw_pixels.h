// Test support: the raw value of one pixel of a pixel buffer at any depth
// (32-bit pixels with their byte 0 in the top byte), read and written
// directly in the buffer's memory, independently of the code under test.
#pragma once

#include <cstddef>

#include "bridges/PrvGWorld.h"
#include "platform/MacTypes.h"

namespace pvtest {

inline UInt8* Zeile(GWorldPtr gw, SInt32 y) {
    return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(PrvGetRowBytes(gw)) * std::size_t(y);
}

// The raw value of pixel x of a row at the depth.
inline UInt32 Zeilenwert(const UInt8* z, int d, SInt32 x) {
    if (d == 32) {
        const UInt8* p = z + 4 * x;
        return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
    }
    if (d == 16) return (UInt32(z[2 * x]) << 8) | z[2 * x + 1];
    const int bit = x * d;
    return (z[bit >> 3] >> (8 - d - (bit & 7))) & ((1u << d) - 1);
}

inline void Zeilenwertsetzen(UInt8* z, int d, SInt32 x, UInt32 v) {
    if (d == 32) {
        UInt8* p = z + 4 * x;
        p[0] = UInt8(v >> 24), p[1] = UInt8(v >> 16), p[2] = UInt8(v >> 8), p[3] = UInt8(v);
    } else if (d == 16) {
        z[2 * x] = UInt8(v >> 8), z[2 * x + 1] = UInt8(v);
    } else {
        const int bit = x * d, sh = 8 - d - (bit & 7);
        const UInt8 maske = UInt8(((1u << d) - 1) << sh);
        z[bit >> 3] = UInt8((z[bit >> 3] & ~maske) | ((v << sh) & maske));
    }
}

inline UInt32 Rohwert(GWorldPtr gw, SInt32 x, SInt32 y) {
    PrvLockGWorld(gw);
    const UInt32 v = Zeilenwert(Zeile(gw, y), PrvGetPixelDepth(gw), x);
    PrvUnlockGWorld(gw);
    return v;
}

inline void Rohwertsetzen(GWorldPtr gw, SInt32 x, SInt32 y, UInt32 v) {
    PrvLockGWorld(gw);
    Zeilenwertsetzen(Zeile(gw, y), PrvGetPixelDepth(gw), x, v);
    PrvUnlockGWorld(gw);
}

}  // namespace pvtest
