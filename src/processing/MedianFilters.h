// Median, unsharp mask and local contrast filters.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Median filter of a 32-bit buffer with the radius (1 to 5).
OSErr Truecolormedianregeln(GWorldPtr gw, SInt32 radius);
