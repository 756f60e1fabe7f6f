// Fuzz target for IIM documents: the input goes through Anpaauspacken in the
// shared reader frame, as an IIM object file. A read that succeeds must leave
// a pixel buffer of the size and depth it reports.

#include "metadata/IimDocuments.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzIimDocument(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Anpaauspacken(bild, buffer, length, false, FourCC("ANPA"), Str255("fuzz.iim"), true,
                                      pv::fuzz::kOpenModeBatch, nullptr, FSSpec{});
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
