// Row bands of a pixel loop run on the threads the process may use: the
// rows are taken in steps; each step is split among the threads, and after
// each step the calling thread reports how many rows are done and may stop
// the loop. Small images run on the calling thread alone.
#pragma once

#include <functional>

#include "platform/MacTypes.h"

namespace pv::processing::detail {

// band(y0, y1) processes rows y0 .. y1 - 1 (called from several threads at
// once on disjoint bands). nachschritt(rowsDone) runs on the calling thread
// after each step; false stops the loop. `pixelproZeile` decides whether
// threads pay off. Returns false when stopped.
bool Zeilenbaender(SInt32 hoehe, SInt32 pixelproZeile, const std::function<void(SInt32, SInt32)>& band,
                   const std::function<bool(SInt32)>& nachschritt);

}  // namespace pv::processing::detail
