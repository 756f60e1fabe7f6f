// Fuzz target: the small fixed-layout bitmaps (SHP, ART, Vitronic, VBM,
// Punkt-D, voxel maps, T2B), each reader on the input.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Runs the unchanged input through seven readers in turn, each in its own RunReader call, and
// hands every result to CheckImage with the image record it belongs to. No byte is spent on
// choosing a reader, so each one sees the input from its first byte on. The set-up has to come
// before the first run.
int PvFuzzFixedBitmaps(const std::uint8_t* data, std::size_t size) {
    // A function-local static is initialised once, so later inputs in the same process reuse this
    // set-up.
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    using pv::fuzz::CheckImage;
    // Being constexpr, it can be used by value in the lambdas below without a capture.
    constexpr SInt32 kBatch = pv::fuzz::kOpenModeBatch;
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, Shpauspacken(b, p, n, kBatch, nullptr)); });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        CheckImage(b, Artauspacken(b, p, n, Str255("fuzz.art"), kBatch, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        CheckImage(b, Vitronicauspacken(b, p, n, Str255("fuzz.vtp"), true, kBatch, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        CheckImage(b, Vbmauspacken(b, p, n, Str255("fuzz.vbm"), kBatch, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        Str255 name("fuzz.d");
        CheckImage(b, Punktdauspacken(b, p, n, name, kBatch, nullptr));
    });
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, Voxelauspacken(b, p, n, kBatch, nullptr)); });
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, T2bauspacken(b, p, n, kBatch, nullptr)); });
    return 0;
}
