// Test-facing counters of the slide show's and the frame animations' idle
// stand-ins (SlideshowLoopStandIns.cpp; the routines are declared in
// SlideshowLoop.h and FramePlayback.h), which only count their calls.
#pragma once

#include "platform/MacTypes.h"

namespace pv::slideshow::standins {
SInt32 SlideshowidleCalls();
void ResetLoopCalls();
}  // namespace pv::slideshow::standins
