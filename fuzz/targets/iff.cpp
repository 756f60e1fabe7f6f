// Fuzz target: IFF pictures (ILBM, PBM, IMAG, ANIM with its deltas and
// colour cycling) and the 4-byte-aligned Maya images, each reader in turn.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzIff(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        pv::fuzz::CheckImage(bild, F_iffauspacken(bild, buffer, length, Str255("fuzz.iff"), pv::fuzz::kOpenModeBatch,
                                                  nullptr, cancelled));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Mayaauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
