// Numbers in a TIFF file's byte order, for the changes that patch a file's
// bytes in memory, and the byte order named by its header.
#pragma once

#include <span>

#include "platform/MacTypes.h"

namespace pv::tiff::detail {

inline void Setze16(UInt8* p, UInt32 w, bool intel) {
    if (intel) {
        p[0] = UInt8(w);
        p[1] = UInt8(w >> 8);
    } else {
        p[0] = UInt8(w >> 8);
        p[1] = UInt8(w);
    }
}

inline void Setze32(UInt8* p, UInt32 w, bool intel) {
    for (int k = 0; k < 4; ++k) p[k] = UInt8(intel ? w >> (8 * k) : w >> (24 - 8 * k));
}

// "II" (intel true) or "MM" (false) at the start of at least 8 bytes; false
// for anything else, and intel is then left as it was.
inline bool Tiffbytefolge(std::span<const UInt8> d, bool& intel) {
    if (d.size() < 8) return false;
    if (d[0] == 'I' && d[1] == 'I')
        intel = true;
    else if (d[0] == 'M' && d[1] == 'M')
        intel = false;
    else
        return false;
    return true;
}

}  // namespace pv::tiff::detail
