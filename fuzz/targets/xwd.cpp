// Fuzz target for the X window dump reader, in the shared reader frame.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzXwd(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        (void)cancelled;
        Xwdauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr, cancelled);
    });
    return 0;
}
