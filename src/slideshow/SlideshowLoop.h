// The slide show's loop. Until it is built the routine is a stand-in
// (SlideshowLoopStandIns.cpp) that only counts its calls.
#pragma once

#include "platform/MacTypes.h"

// Gives the running slide show its time (nothing runs yet).
void Slideshowidle(SInt32 mode);
