// Fuzz target: CALS raster files through the CALS reader and the Group 4 decoder.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzCals(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Calsauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
