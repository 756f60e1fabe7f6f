// Stand-in for storing the pixels of an animation frame, which the frame
// order reversal calls before the tools exist. The tools' own issue replaces
// it with the real routine of the same name; the call is recorded in the
// shared stand-in log (windows/WindowStandIns.h).
#pragma once

#include "bridges/PrvLongRect.h"

struct Bildrec;

// Stores the pixels of `rect` of the image as the current frame's picture in
// its frame record. The stand-in stores nothing.
void Gifframekopieren(Bildrec* bild, const PrvLongRect& rect);
