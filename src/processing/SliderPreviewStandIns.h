// Stand-ins for the neighbourhood operations that the after preview of the
// adjustment dialogs calls and that are not built yet. Each records its call
// in the shared stand-in log (windows/WindowStandIns.h) and leaves the pixels
// as they are; the issue that builds the operation replaces it with the real
// routine of the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Median filter of a 32-bit buffer with the radius (1 to 5); unimpErr.
OSErr Truecolormedianregeln(GWorldPtr gw, SInt32 radius);
