// Fuzz target: scientific grids through the MRC, HGT (without the scale
// dialog) and NASA IMG readers, each given the input under its own name.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzSciGrids(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Mrcauspacken(bild, buffer, length, Str255("fuzz.mrc"), pv::fuzz::kOpenModeBatch,
                                                nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Str255 name("fuzz.hgt");
        bool abgebrochen = false;
        pv::fuzz::CheckImage(bild, Hgtauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, name, nullptr, true,
                                                abgebrochen, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool abgebrochen = false;
        pv::fuzz::CheckImage(bild, Nasaimgauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr,
                                                    abgebrochen));
    });
    return 0;
}
