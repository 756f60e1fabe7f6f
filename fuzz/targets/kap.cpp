// Fuzz target: KAP charts through the header parse and the row decoder, as
// the KAP reader calls them (a row buffer of the header's width).

#include <vector>

#include "codecs/Kap.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzKap(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 22)) return 0;
    SInt32 width = 0, height = 0, depth = 0, header = 0;
    UInt8 red[256] = {}, green[256] = {}, blue[256] = {};
    if (!KapParseHeader(data, SInt32(size), width, height, depth, red, green, blue, header)) return 0;
    pv::fuzz::Check(width > 0 && height > 0 && depth >= 1 && depth <= 7 && header >= 1 && SInt64(header) < SInt64(size));
    std::vector<UInt8> row(static_cast<std::size_t>(width) > 4096 ? 4096 : static_cast<std::size_t>(width));
    for (SInt32 y = 0; y < height && y < 256; ++y)
        KapDecodeRow(data, SInt32(size), y, row.data(), SInt32(row.size()), depth);
    return 0;
}
