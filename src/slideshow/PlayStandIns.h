// Stand-in for playing the frames of an image, not built yet: it records its
// call and tells the user that the command is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

void Abspielen(Bildrec* bild, SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f, const Str255& text);
