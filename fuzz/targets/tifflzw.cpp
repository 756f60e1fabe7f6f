// Fuzz target for the TIFF LZW decoder: the first byte chooses the fill
// order, the rest is the compressed strip, bounded by its length, decoded
// into outputs of several sizes that are exactly as large as said, so any
// write past them (or read past the input) is a finding.

#include <vector>

#include "formats/core/TiffLzw.h"
#include "targets/Targets.h"

int PvFuzzTiffLzw(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const SInt32 fuellordnung = (data[0] & 1) ? 2 : 1;
    const std::vector<UInt8> strom(data + 1, data + size);
    for (SInt32 ausgabe : {1, 7, 64, 4099, 70000}) {
        std::vector<UInt8> aus(static_cast<std::size_t>(ausgabe));
        Unlzwtiff(strom.data(), aus.data(), ausgabe, fuellordnung, 1, SInt32(strom.size()));
    }
    return 0;
}
