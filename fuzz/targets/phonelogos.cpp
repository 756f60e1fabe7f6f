// Fuzz target: phone logos, OTA bitmaps, logo texts, WAP bitmaps and
// Portfolio screens, each reader on the input.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPhoneLogos(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    using pv::fuzz::CheckImage;
    // This has to stay constexpr: the lambdas below that capture nothing can use it only as a
    // constant.
    constexpr SInt32 kBatch = pv::fuzz::kOpenModeBatch;
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, Handyauspacken(b, p, n, kBatch, nullptr)); });
    // Otaauspacken fits the frame's callback as it stands, so it needs no lambda, and its result
    // goes straight to the frame.
    pv::fuzz::RunNamedReader(data, size, "fuzz.ota", Otaauspacken);
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        CheckImage(b, Logoauspacken(b, p, n, Str255("fuzz.logo"), true, kBatch, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        CheckImage(b, Wbmpauspacken(b, p, n, Str255("fuzz.wbmp"), false, kBatch, nullptr));
    });
    // The same bytes go through the same reader twice, because it is also given the file name:
    // once as .pgc and once as .pgf.
    for (const char* name : {"fuzz.pgc", "fuzz.pgf"})
        pv::fuzz::RunReader(data, size, [name](Bildrec* b, Ptr& p, SInt32 n) {
            CheckImage(b, Pgc_pgf_auspacken(b, p, n, Str255(name), kBatch, nullptr));
        });
    return 0;
}
