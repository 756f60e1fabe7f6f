// Fuzz target: GEM metafiles (records of the virtual device interface),
// read under the name "fuzz.gem" with the import limits at 1024 pixels.

#include "formats/vector/VectorReaders.h"
#include "prefs/Parameterrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzGemMetafile(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = [] {
        G_origingParameterPtr->Openmaximummetafileimportsize = 1024;
        G_origingParameterPtr->Openmetafilemaxy = 1024;
        return pv::fuzz::SetUpReaders(SInt64(1) << 20);
    }();
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(
            bild, Gemauspacken(bild, buffer, length, Str255("fuzz.gem"), pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
