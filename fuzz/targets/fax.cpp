// Fuzz target for the fax file readers, each in the shared reader frame:
// raw Group 3 pages, SFF, WinFax and C4 files by their names (the STF and
// FAXexpress readers, whose page tables are in the resource fork, have the
// target faxforks).

#include "formats/core/LaterCoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzFax(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    using pv::fuzz::kOpenModeBatch;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Fax3_auspacken(bild, buffer, length, Str255("fuzz.g3"), true, kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Seitenanforderung seite;
        const bool ok = Sff_auspacken(bild, buffer, length, kOpenModeBatch, nullptr, &seite);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Winfaxauspacken(bild, buffer, length, Str255("fuzz.fxm"), kOpenModeBatch, nullptr, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = C4_auspacken(bild, buffer, length, Str255("fuzz.c4"), kOpenModeBatch, nullptr, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
