// Copying the frames of an image's movie into its pixels, and the movie's
// duration. There is no movie library, so no document holds a movie: until
// this is built the routines are stand-ins (SaveMovieStandIns.cpp) that
// record their call in the stand-ins' call log and change nothing, and the
// movie has no duration.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Draws the frame shown by the movie controller (at movie time `zeit`) into
// the image's pixels.
void Quicktimecopycurrentframe(Bildrec* bild);
void Quicktimecopyframe(Bildrec* bild, SInt32 zeit);
// The duration of the image's movie and its time scale (units per second);
// both 0 without a movie library.
void Filmdauerholen(Bildrec* bild, SInt32& dauer, SInt32& zeitskala);
