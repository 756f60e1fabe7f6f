// Fuzz target for the SketchUp preview reader (the PNG found in a model's
// first 4,096 bytes), in the shared reader frame; the input must stay as it
// was handed over.

#include <cstring>
#include <vector>

#include "formats/core/LaterCoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzSkp(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-skp-XXXXXX");
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const std::vector<char> vorher(buffer, buffer + length);
        const bool ok = Skpauspacken(bild, buffer, length, Str255("fuzz.skp"), pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
        if (!vorher.empty() && std::memcmp(vorher.data(), buffer, vorher.size()) != 0) __builtin_trap();
    });
    return 0;
}
