// Test support: the raw value of one pixel of a pixel buffer at any depth
// (32-bit pixels with their byte 0 in the top byte), read and written
// directly in the buffer's memory.
#pragma once

#include <cstddef>

#include "bridges/PrvGWorld.h"
#include "platform/MacTypes.h"

namespace pvtest {

inline UInt8* Zeile(GWorldPtr gw, SInt32 y) {
    return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(PrvGetRowBytes(gw)) * std::size_t(y);
}

inline UInt32 Rohwert(GWorldPtr gw, SInt32 x, SInt32 y) {
    const int d = PrvGetPixelDepth(gw);
    PrvLockGWorld(gw);
    const UInt8* z = Zeile(gw, y);
    UInt32 v = 0;
    if (d == 32) {
        const UInt8* p = z + 4 * x;
        v = (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
    } else if (d == 16) {
        v = (UInt32(z[2 * x]) << 8) | z[2 * x + 1];
    } else {
        const int bit = x * d;
        v = (z[bit >> 3] >> (8 - d - (bit & 7))) & ((1u << d) - 1);
    }
    PrvUnlockGWorld(gw);
    return v;
}

inline void Rohwertsetzen(GWorldPtr gw, SInt32 x, SInt32 y, UInt32 v) {
    const int d = PrvGetPixelDepth(gw);
    PrvLockGWorld(gw);
    UInt8* z = Zeile(gw, y);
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
    PrvUnlockGWorld(gw);
}

}  // namespace pvtest
