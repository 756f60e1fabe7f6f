// Fuzz target for stored clipping paths: any bytes rendered as path data
// into a small mask give a grey mask, a status that matches whole records,
// and edge flags that agree with the extent.

#include <cstdlib>
#include <cstring>

#include "bridges/PrvClippingPath.h"
#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {
using pv::fuzz::Check;
}  // namespace

int PvFuzzClippingPath(const std::uint8_t* data, std::size_t size) {
    constexpr SInt32 W = 24, H = 16;
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, W, H, 32, nullptr) != noErr) return 0;
    Handle path = NewHandle(Size(size));
    if (!path) {
        PrvDisposeGWorld(&gw);
        return 0;
    }
    if (size) std::memcpy(*path, data, size);
    bool top = false, left = false, bottom = false, right = false;
    SInt32 minColumn = 0, minRow = 0, maxColumn = 0, maxRow = 0;
    const SInt32 status = PrvRenderClippingPath(gw, path, SInt32(size), top, left, bottom, right, minColumn, minRow,
                                                maxColumn, maxRow);
    Check(status == (size % 26 == 0 ? SInt32(noErr) : SInt32(eofErr)));
    if (status == noErr) {
        const bool anyKnot = minColumn <= maxColumn;
        Check(left == (anyKnot && minColumn <= 2));
        Check(right == (anyKnot && maxColumn >= W - 3));
        Check(top == (anyKnot && minRow <= 2));
        Check(bottom == (anyKnot && maxRow >= H - 3));
        pv::bridges::GWorldLock lock(gw);
        for (SInt32 y = 0; y < H; ++y) {
            const UInt8* row = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
            for (SInt32 x = 0; x < W; ++x) Check(row[x * 4 + 1] == row[x * 4 + 2] && row[x * 4 + 2] == row[x * 4 + 3]);
        }
    }
    DisposeHandle(path);
    PrvDisposeGWorld(&gw);
    return 0;
}
