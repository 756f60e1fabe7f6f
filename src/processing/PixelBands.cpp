#include "processing/PixelBands.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "foundation/WorkThreads.h"

namespace pv::processing::detail {

namespace {

constexpr SInt64 kPixelfuerthreads = 1 << 18;  // below this one thread is quicker
constexpr SInt64 kPixelproschritt = 1 << 21;   // rows of about 2 megapixels between reports

}  // namespace

bool Zeilenbaender(SInt32 hoehe, SInt32 pixelproZeile, const std::function<void(SInt32, SInt32)>& band,
                   const std::function<bool(SInt32)>& nachschritt) {
    if (hoehe <= 0) return true;
    const SInt64 proZeile = std::max<SInt64>(1, pixelproZeile);
    const bool parallel = proZeile * hoehe >= kPixelfuerthreads;
    const int threads = parallel ? std::clamp(pv::threads::Arbeitsthreads(), 1, 16) : 1;
    // Steps: about two megapixels with threads, else a single row, so that
    // the percentage moves row by row as before.
    const SInt32 schritt =
        parallel ? SInt32(std::clamp<SInt64>(kPixelproschritt / proZeile, threads, hoehe)) : 1;
    for (SInt32 y = 0; y < hoehe; y += schritt) {
        const SInt32 ende = std::min(hoehe, y + schritt);
        if (threads <= 1 || ende - y < 2) {
            band(y, ende);
        } else {
            const SInt32 teile = std::min<SInt32>(threads, ende - y);
            std::vector<std::thread> pool;
            auto grenze = [&](SInt32 t) { return y + SInt32(SInt64(ende - y) * t / teile); };
            SInt32 eigener = 0;
            for (SInt32 t = 1; t < teile; ++t) {
                try {
                    pool.emplace_back(band, grenze(t), grenze(t + 1));
                } catch (const std::exception&) {
                    eigener = t;  // no thread: the calling thread does the rest
                    break;
                }
            }
            band(grenze(0), grenze(1));
            if (eigener != 0) band(grenze(eigener), ende);
            for (std::thread& t : pool) t.join();
        }
        if (nachschritt && !nachschritt(ende)) return false;
    }
    return true;
}

}  // namespace pv::processing::detail
