// Icon previews and icns images. Until they are built their routines are
// stand-ins (IconReaderStandIns.cpp): each records its call in the stand-ins'
// call log and does the least that is sound; a command of its own says in an
// alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Reads icon-family ('icns') data into a 32-bit image with alpha, from its
// largest element. Not written yet: records the call
// (windows/WindowStandIns.h) and returns false.
Boolean Icnsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool alpha);
