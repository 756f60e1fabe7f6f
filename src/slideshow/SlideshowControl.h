// Starting and ending the slide show.
#pragma once

#include "platform/MacTypes.h"

// Starts a slide show on the current file list. No show window exists yet:
// the stand-in (SlideshowLoopStandIns.cpp) records the call, marks the
// waiting list taken (the current index becomes 0) so that the loop does
// not start it again, and opens no window.
void Slideshowstarten(SInt32 a, SInt32 b, SInt32 c, SInt32 d);
// Ends the slide show: closes its window and tool window (stand-in in
// SlideshowStandIns.cpp).
void Slideshowschliessen();
