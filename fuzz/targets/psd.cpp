// Fuzz target for the Photoshop reader (merged image and layers, in the
// batch and slideshow open modes and as separate layer pages) and the raw
// Photoshop reader's planes, each in the shared reader frame.
#include <algorithm>
#include <span>

#include "fileio/FileIO.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/psd/RawPhotoshop.h"
#include "prefs/Parameterrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPsd(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = [] {
        pv::fuzz::SetUpReaders(SInt64(1) << 18, "/tmp/pv-fuzz-psd-XXXXXX");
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
    // The raw Photoshop reader: the input's first 10 bytes as its
    // description resource, the next 768 as its colour table, the rest as
    // the data fork's planes. (Its resource fork goes through the resource
    // index, fuzzed by the resfork target; a file without one is refused.)
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        const std::span<const UInt8> all(reinterpret_cast<const UInt8*>(buffer), std::size_t(length));
        const std::size_t description = std::min<std::size_t>(all.size(), 10);
        const std::size_t colours = std::min<std::size_t>(all.size() - description, 768);
        pv::psd::Rohphotoshoplesen(bild, all.first(description), all.subspan(description, colours),
                                   all.subspan(description + colours), Str255("fuzz.8bim"),
                                   pv::fuzz::kOpenModeBatch, nullptr, cancelled);
    });
    pv::fuzz::RunReader(data, size > 16 ? 16 : size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        _8bimauspacken(bild, buffer, length, spec, pv::fuzz::kOpenModeBatch, nullptr, cancelled);
    });
    return 0;
}
