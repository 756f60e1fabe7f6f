// Fuzz target for the C source image reader, in the shared reader frame.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzCsource(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        (void)cancelled;
        Csourceauspacken(bild, buffer, length, Str255("fuzz.c"), pv::fuzz::kOpenModeBatch, nullptr);
    });
    return 0;
}
