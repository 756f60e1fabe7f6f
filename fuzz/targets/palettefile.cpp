// Fuzz target for palette files: the colours read from any bytes, written
// back as bytes, must read back the same.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "processing/PaletteFiles.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {
using pv::fuzz::Check;
}  // namespace

int PvFuzzPaletteFile(const std::uint8_t* data, std::size_t size) {
    std::array<RGBColor, 256> palette;
    // No check below accepts -1, so the reader must set the count even when it refuses the input.
    SInt32 count = -1;
    const bool read = Palettendatenlesen(std::span<const UInt8>(data, size), palette.data(), count);
    // 800 bytes hold 266 whole triples but give 256 colours; 5 bytes give one colour; 2 bytes give
    // 0 and a read that reports false.
    Check(count == SInt32(std::min<std::size_t>(size / 3, 256)));
    Check(read == (count > 0));
    std::vector<UInt8> bytes;
    for (SInt32 i = 0; i < count; ++i) {
        const RGBColor& c = palette[std::size_t(i)];
        // A byte v widened to 16 bits is v * 257, so 0xAB becomes 0xABAB and the shift below gets
        // the byte back.
        Check(c.red % 257 == 0 && c.green % 257 == 0 && c.blue % 257 == 0);
        bytes.insert(bytes.end(), {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8)});
    }
    Check(std::equal(bytes.begin(), bytes.end(), data));
    // A file of 2 colours must leave the other 254 entries black.
    for (std::size_t i = std::size_t(std::max<SInt32>(count, 0)); i < palette.size(); ++i)
        Check(palette[i].red == 0 && palette[i].green == 0 && palette[i].blue == 0);
    return 0;
}
