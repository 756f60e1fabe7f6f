// Fuzz target: Sixel graphics through the Sixel reader.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Sets the readers up once per process, then decodes each input in the shared frame and checks the
// image left behind against the success the reader returned.
int PvFuzzSixel(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool ok = false;
        bool cancelled = false;
        ok = Sixelauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr, cancelled);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
