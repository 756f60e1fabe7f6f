// Fuzz target for the microscopy and camera sample readers: Deltavision
// (both byte orders by the extension), Bio-Rad, FPF and Gatan.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Gives the same input to four readers in turn, each in its own RunReader call, and checks each
// verdict against the image record. The passes share only the input and the setup made on the
// first call, so their order carries no data from one reader to the next.
int PvFuzzMicroscopy(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    constexpr SInt32 kBatch = pv::fuzz::kOpenModeBatch;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        // Value-initialised inside the lambda, so each run starts from the same page request.
        Seitenanforderung seite{};
        pv::fuzz::CheckImage(bild, Deltavisionauspacken(bild, buffer, length, Str255("fuzz.dv"), kBatch, nullptr,
                                                        &seite, cancelled, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Bioradauspacken(bild, buffer, length, Str255("fuzz.pic"), true, kBatch, nullptr, true));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Fpfauspacken(bild, buffer, length, Str255("fuzz.fpf"), kBatch, nullptr, true, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        // Local to this run: it starts false for each input, and the check rests on the returned
        // verdict alone.
        bool cancelled = false;
        pv::fuzz::CheckImage(bild, Gatanauspacken(bild, buffer, length, kBatch, nullptr, cancelled, true, nullptr));
    });
    return 0;
}
