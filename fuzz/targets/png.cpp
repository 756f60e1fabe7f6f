// Fuzz target for the PNG reader (and JNG and the Apple variant): the input
// goes through Pngauspacken in the shared reader frame. A read that
// succeeds must leave a pixel buffer of the size and depth it reports, and
// an alpha channel of the same size when there is one. Embedded profiles are
// stored in a private folder, never in the user's profiles folder.

#include "formats/core/LaterCoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPng(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-png-XXXXXX");
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Pngauspacken(bild, buffer, length, Str255("fuzz.png"), pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
