// Fuzz target for the TGA reader, in the shared reader frame.

#include "formats/core/LaterCoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzTga(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Tgaauspacken(bild, buffer, length, Str63("fuzz.tga"), pv::fuzz::kOpenModeBatch, nullptr);
    });
    return 0;
}
