// Fuzz target for the Psion PIC and Symbian MBM readers, each in the shared
// reader frame.

#include "formats/core/LaterCoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPsion(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Psionauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Seitenanforderung seite;
        Symbionos_mbm_auspacken(bild, Str255("fuzz.mbm"), buffer, length, pv::fuzz::kOpenModeBatch, nullptr,
                                &seite);
    });
    return 0;
}
