// Drawing an image's pixel buffer into a window matched from the image's
// profile to the display's (sRGB). The profile reference is a file
// FSSpec; with a volume or folder of 0 its name is the description
// of an installed profile. When the profile cannot be had or the engine
// refuses it, the buffer is drawn as it is; nothing is reported.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct PrvLongRect;

// Quality below 2 draws by CopyBits with the mode and mask; 2 and more draws
// through the scaled drawing, except into a target larger than the source
// in either side (then CopyBits). Buffers of 8 bits or less are not matched.
void PrvDrawGWorldMatched(GWorldPtr gw, WindowRef window, Rect src, Rect dst, SInt16 mode, RgnHandle maske,
                          const FSSpec& profil, SInt32 qualitaet);
// The same for an area in image coordinates, moved by the buffer's bounds
// origin (a buffer with a non-zero origin draws without the mask).
void PrvRedrawAreaMatched(GWorldPtr gw, WindowRef window, const PrvLongRect& bereich, Rect dst, SInt16 mode,
                          RgnHandle maske, const FSSpec& profil, SInt32 qualitaet);
