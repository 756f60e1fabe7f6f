// Fuzz target: Apple IIgs pictures, the 3200-colour dump and the preferred
// format with its MAIN and MULTIPAL blocks.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzAppleIIgs(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Appleiiauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Appleiihiresauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
