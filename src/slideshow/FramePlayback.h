// Playing the frames of an animated image: in its window, advanced by the
// main loop's idle work, or full screen in the slide show window until the
// user stops it. Frame delays are milliseconds, waited as delay x 60 / 1000
// ticks.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Starts or stops playing in the window, or (`vollbild`) plays full screen
// until the end or Escape / Command-period. True when refused (the image
// has a selection: message 34) or the user stopped the full-screen play.
bool Abspielen(Bildrec* bild, bool vollbild);
// Advances every playing frame animation of an image window that is due.
void Filmidle();
// One idle step for everything that plays; true while something plays.
bool Filmwirdabgespielt();

namespace pv::film {

// A frame delay in milliseconds as ticks (integer division).
inline SInt32 Verzoegerungticks(SInt32 ms) { return SInt32(SInt64(ms) * 60 / 1000); }
// The frame playing continues with after the last one.
SInt32 Schleifenanfang(const Bildrec* bild);
// The delay of the image's current frame in milliseconds.
SInt32 Aktuelleverzoegerung(const Bildrec* bild);
// One idle step of one image at tick count `jetzt`.
void Filmschritt(Bildrec* bild, UInt32 jetzt);

}  // namespace pv::film
