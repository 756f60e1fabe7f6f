// Stand-in for the icon-family reader of the browser services, which the
// recognition by content tries. The browser services' own issue replaces it
// with the routine of the same name.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Reads icon-family ('icns') data into a 32-bit image with alpha, from its
// largest element. Not written yet: records the call
// (windows/WindowStandIns.h) and returns false.
Boolean Icnsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool alpha);
