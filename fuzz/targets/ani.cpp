// Fuzz target for the animated cursor reader, in the shared reader frame.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzAni(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        (void)cancelled;
        Aniauspacken(bild, buffer, length, Str255("fuzz.ani"), pv::fuzz::kOpenModeBatch, nullptr, nullptr);
    });
    return 0;
}
