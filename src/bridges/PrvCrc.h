// CRC-32 of ISO 3309 / ITU-T V.42 as used by PNG and zlib (reflected
// polynomial 0xEDB88320, register preset to all ones, result complemented).
#pragma once

#include "platform/MacTypes.h"

// The CRC-32 of the data; 0 for a length of 0 or less.
UInt32 PrvCalcCRC32(const void* data, SInt32 length);
// Continues a CRC-32: `previous` is the CRC of the data so far (0 to start);
// the result is the CRC of all data including this block.
UInt32 PrvUpdateCRC32(UInt32 previous, const void* data, SInt32 length);
