// Regions in their stored form, as a region handle holds them in memory on
// the classic system and as the clipboard's 'rgn ' flavour carries them: a
// 16-bit size, the bounds (top, left, bottom, right), and for a region that
// is not a rectangle, for each row where the region changes, the row and the
// columns where it changes from the row above, each list ending in 0x7FFF,
// the whole ending in 0x7FFF. Big-endian.
#pragma once

#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

namespace pv::qd {

// The stored form of `rgn`; empty when it does not fit the 32,767 bytes the
// size word can state.
std::vector<UInt8> RegionToData(RgnHandle rgn);

// Sets `rgn` from stored data. False (the region left empty) when the data
// is no region: a size word below 10 or beyond the data, bounds that are not
// ordered, rows out of order or inversion lists that do not end. Nothing
// outside `data` (and beyond the stated size) is read.
bool RegionFromData(std::span<const UInt8> data, RgnHandle rgn);

}  // namespace pv::qd
