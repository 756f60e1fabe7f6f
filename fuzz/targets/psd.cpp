// Fuzz target for the Photoshop reader (merged image and layers, in the
// batch and slideshow open modes and as separate layer pages) and the raw
// Photoshop reader's planes, each in the shared reader frame.

#include "fileio/FileIO.h"
#include "formats/core/LaterCoreReaders.h"
#include "prefs/Parameterrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPsd(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = [] {
        pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-psd-XXXXXX");
        if (G_origingParameterPtr) G_origingParameterPtr->Openpsdseparatelayers = 1;
        return true;
    }();
    (void)setUp;
    FSSpec spec;
    spec.name = Str63("fuzz.psd");
    for (SInt32 modus : {pv::fuzz::kOpenModeBatch, SInt32(2)}) {
        pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
            bool cancelled = false;
            _8bpsauspacken(bild, buffer, length, spec, FourCC("8BPS"), modus, nullptr, nullptr, cancelled, nullptr);
        });
    }
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        Ladeoptionen options{};
        options.Ebenenalsseiten = 1;
        Seitenanforderung page{};
        _8bpsauspacken(bild, buffer, length, spec, FourCC("8BPS"), pv::fuzz::kOpenModeBatch, nullptr, &page,
                       cancelled, &options);
    });
    return 0;
}
