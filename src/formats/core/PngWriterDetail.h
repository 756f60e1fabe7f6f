// Internals of the PNG writer that its tests reach.
#pragma once

#include "platform/MacTypes.h"

namespace pv::png::detail {

// The image data goes into one IDAT chunk as long as it fits the largest
// chunk length PNG allows (2^31 - 1 bytes); beyond that the writer ends the
// chunk and continues in a new one. Tests lower the limit to see several
// chunks on a small image; 0 restores the normal limit.
void SetIdatChunkLimit(UInt32 limit);
UInt32 IdatChunkLimit();

}  // namespace pv::png::detail
