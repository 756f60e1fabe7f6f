// Fuzz target: MSX screen 8 and 12 dumps through the MSX reader (the name picks screen 12).

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzMsx(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool ok = false;
        bool cancelled = false;
        const Str255 name(length > 0 && (buffer[length - 1] & 1) ? "fuzz.sc8" : "fuzz.s12");
        ok = Msxauspacken(bild, buffer, length, name, pv::fuzz::kOpenModeBatch, nullptr, cancelled);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
