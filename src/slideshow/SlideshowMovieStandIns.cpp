// Stand-in for the slideshow's movie step (see SlideshowMovie.h).
#include "slideshow/SlideshowMovie.h"

namespace {
SInt32 g_movieSteps = 0;
}  // namespace

void Slideshowmovieevent() { ++g_movieSteps; }

namespace pv::slideshow::standins {
SInt32 SlideshowmovieeventCalls() { return g_movieSteps; }
void ResetSlideshowmovieeventCalls() { g_movieSteps = 0; }
}  // namespace pv::slideshow::standins
