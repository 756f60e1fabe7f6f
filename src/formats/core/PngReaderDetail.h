// Internals of the PNG reader that its tests reach.
#pragma once

#include "platform/MacTypes.h"

namespace pv::png::detail {

// Whether the image data of a non-interlaced picture whose filtered rows fit
// in its pixel buffer is inflated at once by libdeflate (on by default);
// off, every picture goes through zlib's stream. Tests compare the two.
void SetWholeInflate(bool on);
bool WholeInflate();

// How many pictures have had their image data inflated at once by
// libdeflate since the program started (those it inflated completely).
UInt32 PicturesInflatedWhole();

}  // namespace pv::png::detail
