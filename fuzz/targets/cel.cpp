// Fuzz target: KiSS cells through the CEL reader (the folder of the fuzz
// file name holds no palette file).

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzCel(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei{};
        datei.name = Str63("fuzz.cel");
        const bool ok = Celauspacken(bild, buffer, length, datei, pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
