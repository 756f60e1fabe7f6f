#include "bridges/PrvCrc.h"

#include <zlib.h>

// zlib's CRC-32 is this very checksum (the same polynomial, preset and
// complement), computed several bytes at a time.
UInt32 PrvUpdateCRC32(UInt32 previous, const void* data, SInt32 length) {
    if (data == nullptr || length <= 0) return previous;
    return UInt32(crc32_z(uLong(previous), static_cast<const Bytef*>(data), z_size_t(length)));
}

UInt32 PrvCalcCRC32(const void* data, SInt32 length) {
    if (data == nullptr || length <= 0) return 0;
    return PrvUpdateCRC32(0, data, length);
}
