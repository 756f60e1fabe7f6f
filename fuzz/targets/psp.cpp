// Fuzz target for the Paint Shop Pro reader, in the shared reader frame.

#include "formats/core/CoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPsp(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        Pspauspacken(bild, buffer, length, Str255("fuzz.psp"), pv::fuzz::kOpenModeBatch, nullptr, cancelled);
    });
    return 0;
}
