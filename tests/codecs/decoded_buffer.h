// A pixel buffer and colour table a decoder made for a test, disposed of
// with the holder, and its 32-bit pixels read back.
#pragma once

#include <vector>

#include "bridges/PrvGWorld.h"

namespace pvtest {

struct DecodedBuffer {
    GWorldPtr gw = nullptr;
    CTabHandle ct = nullptr;
    DecodedBuffer() = default;
    DecodedBuffer(const DecodedBuffer&) = delete;
    DecodedBuffer& operator=(const DecodedBuffer&) = delete;
    ~DecodedBuffer() {
        if (gw) PrvDisposeGWorld(&gw);
        if (ct) PrvDisposeCTab(&ct);
    }
    // The four bytes of pixel (x, y), byte 0 first.
    std::vector<int> Bytes(int x, int y) const {
        PrvLockGWorld(gw);
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw) +
                         std::size_t(x) * 4;
        std::vector<int> v{p[0], p[1], p[2], p[3]};
        PrvUnlockGWorld(gw);
        return v;
    }
};

}  // namespace pvtest
