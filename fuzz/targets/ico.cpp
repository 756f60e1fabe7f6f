// Fuzz target for the Windows icon and cursor reader, in the shared reader frame.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzIco(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        (void)cancelled;
        Icoauspacken(bild, buffer, length, Str255("fuzz.ico"), pv::fuzz::kOpenModeBatch, nullptr, true, nullptr);
    });
    return 0;
}
