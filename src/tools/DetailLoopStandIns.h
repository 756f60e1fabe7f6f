// The detail palette's update at the pixel under the mouse. The palettes'
// issue replaces this stand-in with the real routine; there is no detail
// palette yet, so it does nothing.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// `h` and `v` are the 1-based pixel position.
void Detailausgeben(Bildrec* bild, SInt32 h, SInt32 v);
