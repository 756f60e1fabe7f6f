// Fuzz target: GEM bit images (plain and XIMG) and IBM PIC files.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Gives the same bytes to two readers, each in a RunReader call of its own, and passes each result
// to CheckImage with the record that was read into.
int PvFuzzGem(const std::uint8_t* data, std::size_t size) {
    // A function-local static, so the setup runs once per process, on the first input.
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, F_imgauspacken(bild, buffer, length, Str255("fuzz.img"), pv::fuzz::kOpenModeBatch,
                                                  nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, F_ibmpicauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
