// Fuzz target: CVG drawings (object records with paths, filled shapes with
// holes, transformations), the import limit at 1024 pixels.

#include "formats/vector/VectorReaders.h"
#include "prefs/Parameterrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzCvg(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = [] {
        G_origingParameterPtr->Openmaximummetafileimportsize = 1024;
        return pv::fuzz::SetUpReaders(SInt64(1) << 20);
    }();
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Cvgauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
