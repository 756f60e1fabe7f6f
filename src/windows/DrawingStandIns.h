// A drawing service of the platform bridges that the image window uses: the
// high-quality scaled path is not built yet; this stand-in draws by CopyBits
// without filtering (and records its call in the stand-ins' call log). It is
// an overload of the built PrvDrawGWorldScaled (bridges/PrvCoreGraphics.h),
// which takes its rectangles by address.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

void PrvDrawGWorldScaled(GWorldPtr gw, WindowRef window, Rect src, Rect dst, SInt16 mode, RgnHandle maske);
