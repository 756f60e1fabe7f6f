// Fuzz target for regions in their stored form (the clipboard's 'rgn '): the
// input is read as a region; one that reads is written out again and must
// read back as the same region.

#include <cstdlib>
#include <span>

#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/RegionData.h"
#include "targets/Targets.h"

int PvFuzzRegionData(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    RgnHandle rgn = NewRgn();
    RgnHandle wieder = NewRgn();
    if (!rgn || !wieder) std::abort();
    if (pv::qd::RegionFromData(std::span<const UInt8>(data, size), rgn)) {
        const std::vector<UInt8> bytes = pv::qd::RegionToData(rgn);
        if (!bytes.empty()) {
            if (!pv::qd::RegionFromData(bytes, wieder) || !EqualRgn(rgn, wieder)) std::abort();
        }
    }
    DisposeRgn(wieder);
    DisposeRgn(rgn);
    return 0;
}
