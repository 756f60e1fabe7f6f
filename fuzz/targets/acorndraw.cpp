// Fuzz target: RISC OS Draw files (text objects drawn, other objects passed
// over by their sizes).

#include "formats/vector/VectorReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzAcornDraw(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Acorndrawauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
