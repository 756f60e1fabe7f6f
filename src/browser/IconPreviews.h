// Icon previews and icns images.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Reads icon-family ('icns') data into a 32-bit image with alpha, from its
// largest readable element (IcnsReader.cpp): false, quietly, for data that
// is no family or whose stored length is larger than the data, and for a
// family with no element that can be read. `alpha`: no alpha channel is kept
// when every pixel is opaque (or every one transparent).
Boolean Icnsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool alpha);
