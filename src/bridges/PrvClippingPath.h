// Rendering a stored clipping path of an image into a mask.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Paints the stored path (path data handle of `length` bytes) black on white
// into the 32-bit buffer and reports the image edges it touches and the
// extent of its anchor points.
SInt32 PrvRenderClippingPath(GWorldPtr gw, Handle pathData, SInt32 length, bool& top, bool& left, bool& bottom,
                             bool& right, SInt32& minColumn, SInt32& minRow, SInt32& maxColumn, SInt32& maxRow);
