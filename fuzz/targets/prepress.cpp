// Fuzz target for the Scitex CT and IRIS readers, each in the shared reader
// frame.

#include "formats/core/LaterCoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPrepress(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        Scitexauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr, cancelled);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        Irisauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr, cancelled);
    });
    return 0;
}
