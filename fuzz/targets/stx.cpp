// Fuzz target: ST-X and ST-4 camera files through the ST-X reader.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzStx(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool ok = false;
        bool cancelled = false;
        ok = Stxauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr, cancelled);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
