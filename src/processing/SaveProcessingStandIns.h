// Stand-in for switching an image's colour mode, which the save routine asks
// for when it widens a 1-bit alpha channel. The image processing issue
// replaces it; until then it records its call (windows/WindowStandIns.h),
// changes nothing and answers false (not switched).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Switches the image to colour mode `modus` (1 bitmap, 2 indexed, 3 grey,
// 4 RGB, 5 CMYK); true when it was switched.
bool Moduswechselausfuehren(Bildrec* bild, SInt32 modus, SInt32 meldemodus);
