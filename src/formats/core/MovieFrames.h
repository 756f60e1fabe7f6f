// Copying the frames of an image's movie into its pixels, and the movie's
// duration (MovieFiles.cpp). Without a movie nothing changes and the
// duration is 0.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Draws the frame shown by the movie controller (at movie time `zeit`) into
// the image's pixels.
void Quicktimecopycurrentframe(Bildrec* bild);
void Quicktimecopyframe(Bildrec* bild, SInt32 zeit);
// The duration of the image's movie and its time scale (units per second);
// both 0 without a movie.
void Filmdauerholen(Bildrec* bild, SInt32& dauer, SInt32& zeitskala);
