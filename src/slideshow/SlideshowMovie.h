// The slideshow's movie step: when a slideshow runs and shows a movie, the
// movie gets one task step (and is disposed once it has finished). The
// progress dialog calls it on every percentage update so a movie keeps
// playing during long work. Slideshows do not play movies yet: the stand-in
// (SlideshowMovieStandIns.cpp) only counts the steps it was given; the
// slideshow's own issue replaces it with the real routine of the same name.
#pragma once

#include "platform/MacTypes.h"

void Slideshowmovieevent();

namespace pv::slideshow::standins {
SInt32 SlideshowmovieeventCalls();  // since the last reset (tests)
void ResetSlideshowmovieeventCalls();
}  // namespace pv::slideshow::standins
