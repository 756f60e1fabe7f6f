// Playing the frames of an image, and the frame animations of image
// windows. Until it is built its routines are stand-ins (PlayStandIns.cpp,
// SlideshowLoopStandIns.cpp): playing records its call and tells the user
// that the command is not available; the idle routine only counts its
// calls, and nothing plays.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

void Abspielen(Bildrec* bild, SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f, const Str255& text);
// Advances the frame animations of image windows (none play yet).
void Filmidle();
// True while a frame animation or movie plays; none plays yet.
bool Filmwirdabgespielt();
