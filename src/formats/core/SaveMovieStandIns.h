// Stand-ins for the movie services the save routine uses for a document that
// holds a movie: drawing a movie frame into the image and the movie's
// duration. There is no movie library, so no document holds a movie; each
// stand-in records its call (windows/WindowStandIns.h) and changes nothing,
// and the movie has no duration.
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
