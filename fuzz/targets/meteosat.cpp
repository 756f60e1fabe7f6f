// Fuzz target: Meteosat 5 images through the Meteosat reader.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Passes each input once through the reader and has CheckImage compare the verdict with the image
// record.
int PvFuzzMeteosat(const std::uint8_t* data, std::size_t size) {
    // The static initialiser runs on the first call only; later inputs reuse the setup.
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool ok = false;
        ok = Metosat5auspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
