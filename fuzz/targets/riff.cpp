// Fuzz target for the RIFF raster reader and the Sketch entry, each in the
// shared reader frame.

#include "formats/core/CoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzRiff(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Riffauspacken(bild, buffer, length, Str255("fuzz.rif"), FourCC("RIFF"), pv::fuzz::kOpenModeBatch, nullptr);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Sketchauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr);
    });
    return 0;
}
