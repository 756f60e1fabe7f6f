// Fuzz target: Lotus PIC charts (opcodes drawn with Core Graphics into the
// fixed 3200 x 2311 image, so the pixel ceiling lets that size through),
// colour support on. Every polygon may cover the whole image, so inputs are
// cut to their first 8 KB (charts are small files): thousands of full-image
// fills would only measure the rasteriser.

#include "formats/vector/VectorReaders.h"
#include "prefs/Parameterrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzLotusPic(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = [] {
        G_origingParameterPtr->Openlotuscolorsupport = 1;
        G_origingParameterPtr->Openlotuscolorarray[4] = RGBColor{0xFFFF, 0, 0};
        return pv::fuzz::SetUpReaders(SInt64(3200) * 2311);
    }();
    (void)setUp;
    constexpr std::size_t kMost = 8192;
    pv::fuzz::RunReader(data, size < kMost ? size : kMost, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Lotuspicauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
