// Fuzz target for the FITS reader (as the slide show reads, without the
// scale dialog).

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzFits(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        Str255 name("fuzz.fits");
        pv::fuzz::CheckImage(bild, Fitsauspacken(bild, buffer, length, 2, name, false, nullptr, cancelled, nullptr));
    });
    return 0;
}
