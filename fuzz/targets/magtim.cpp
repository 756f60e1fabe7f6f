// Fuzz target: MAG pictures (flag streams and copy references) and TIM
// textures, each reader on the input.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzMagTim(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    using pv::fuzz::CheckImage;
    constexpr SInt32 kBatch = pv::fuzz::kOpenModeBatch;
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, Magauspacken(b, p, n, kBatch, nullptr)); });
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, Timauspacken(b, p, n, kBatch, nullptr)); });
    return 0;
}
