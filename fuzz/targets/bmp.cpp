// Fuzz target for the BMP reader: the input goes through Bmpauspacken in the
// shared reader frame. A read that succeeds must leave a pixel buffer of the
// size and depth it reports.

#include "formats/core/CoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzBmp(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok =
            Bmpauspacken(bild, buffer, length, Str255("fuzz.bmp"), true, pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
