// Stand-ins for the slide show and animation routines that the main event
// loop calls. The slide show's own issue replaces them with the real routines
// of the same names. The per-pass idle routines only count their calls; the
// start of a show records it (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"

// Gives the running slide show its time (nothing runs yet).
void Slideshowidle(SInt32 mode);
// Advances the frame animations of image windows (none play yet).
void Filmidle();
// True while a frame animation or movie plays; none plays yet.
bool Filmwirdabgespielt();
// Starts a slide show on the current file list. No show window exists yet:
// the call is recorded, the waiting list is marked taken (the current index
// becomes 0) so that the loop does not start it again, and no window opens.
void Slideshowstarten(SInt32 a, SInt32 b, SInt32 c, SInt32 d);

namespace pv::slideshow::standins {
SInt32 SlideshowidleCalls();
SInt32 FilmidleCalls();
void ResetLoopCalls();
}  // namespace pv::slideshow::standins
