// Starting and ending the slide show.
#pragma once

#include "platform/MacTypes.h"

// Starts a slide show on the current file list. No show window exists yet:
// the stand-in (SlideshowLoopStandIns.cpp) records the call, marks the
// waiting list taken (the current index becomes 0) so that the loop does
// not start it again, and opens no window.
void Slideshowstarten(SInt32 a, SInt32 b, SInt32 c, SInt32 d);
// Opens the show window (full screen or a window); with `mitpuffern` its two
// pixel buffers are made and the window drawn at once, with `mitladetask`
// the loading task starts. 0, or the window or buffer error. The window is
// not built yet: the stand-in (SlideshowStandIns.cpp) says so and answers
// unimpErr without opening anything.
SInt16 Slideshowoeffnen(bool mitpuffern, bool mitladetask);
// Ends the slide show: closes its window and tool window (stand-in in
// SlideshowStandIns.cpp).
void Slideshowschliessen();
