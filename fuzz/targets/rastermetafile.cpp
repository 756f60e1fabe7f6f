// Fuzz target: raster metafiles (512-byte blocks, run-coded images that
// become frames), read under the name "fuzz.rm".

#include "formats/vector/VectorReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzRasterMetafile(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Str255 name("fuzz.rm");
        bool notiz = false;
        pv::fuzz::CheckImage(bild, Nasametafileauspacken(bild, buffer, length, name, true, pv::fuzz::kOpenModeBatch,
                                                         nullptr, true, notiz));
    });
    return 0;
}
