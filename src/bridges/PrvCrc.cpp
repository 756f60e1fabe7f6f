#include "bridges/PrvCrc.h"

#include <array>

namespace {

using CrcTable = std::array<UInt32, 256>;

CrcTable MakeTable() {
    CrcTable table{};
    for (UInt32 i = 0; i < 256; ++i) {
        UInt32 c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
        table[i] = c;
    }
    return table;
}

// Built on first use and kept for the run (thread-safe static init).
const CrcTable& Table() {
    static const CrcTable table = MakeTable();
    return table;
}

UInt32 Steps(UInt32 c, const void* data, SInt32 length) {
    if (data == nullptr || length <= 0) return c;
    const CrcTable& table = Table();
    const UInt8* p = static_cast<const UInt8*>(data);
    for (SInt32 i = 0; i < length; ++i) c = (c >> 8) ^ table[(c ^ p[i]) & 0xFFu];
    return c;
}

}  // namespace

UInt32 PrvUpdateCRC32(UInt32 previous, const void* data, SInt32 length) {
    return ~Steps(~previous, data, length);
}

UInt32 PrvCalcCRC32(const void* data, SInt32 length) {
    if (data == nullptr || length <= 0) return 0;
    return ~Steps(0xFFFFFFFFu, data, length);
}
