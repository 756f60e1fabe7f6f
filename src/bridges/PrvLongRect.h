// Rectangles in 32-bit image coordinates, their arithmetic, and drawing and
// copying on pixel buffers through them. A long rectangle covers the columns
// left .. right - 1 and the rows top .. bottom - 1 of the image; all four 0
// is the null rectangle. No operation reorders the edges.
//
// Toolbox rectangles are 16-bit, and buffers wider or taller than 31,999
// pixels have a negative bounds origin: the drawing and copying operations
// add the buffer's origin before they call the toolbox.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct PrvLongRect {
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
};

void PrvSetLongRect(PrvLongRect* r, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
void PrvOffsetLongRect(PrvLongRect* r, SInt32 dh, SInt32 dv);
void PrvInsetLongRect(PrvLongRect* r, SInt32 dh, SInt32 dv);
SInt32 PrvLongRectWidth(const PrvLongRect* r);
SInt32 PrvLongRectHeight(const PrvLongRect* r);
SInt32 PrvEqualLongRect(const PrvLongRect* a, const PrvLongRect* b);
SInt32 PrvIsNullLongRect(const PrvLongRect* r);
void PrvUnionLongRect(const PrvLongRect* a, const PrvLongRect* b, PrvLongRect* out);
// 1 and the intersection when it has a positive width and height; otherwise
// 0 and the null rectangle (rectangles that only touch do not intersect).
SInt32 PrvSectLongRect(const PrvLongRect* a, const PrvLongRect* b, PrvLongRect* out);
// Maps r from the source frame to the destination frame (double precision,
// truncated toward zero). A source frame without width or height leaves r as it is.
void PrvMapLongRect(PrvLongRect* r, const PrvLongRect* src, const PrvLongRect* dst);
// Keeps the low 16 bits of each value.
void PrvLongRectToRect(const PrvLongRect* r, Rect* out);
void PrvRectToLongRect(const Rect* r, PrvLongRect* out);
void PrvRectRgnLong(RgnHandle rgn, const PrvLongRect* r);
// Sets the current port's clip rectangle (no offset).
void PrvClipLongRect(const PrvLongRect* r);
// Erase the rectangle, or the oval inside it, in the current port after
// offsetting it by the buffer's bounds origin.
void PrvEraseLongRect(GWorldPtr gw, const PrvLongRect* r);
void PrvEraseLongOval(GWorldPtr gw, const PrvLongRect* r);
// Copies between two buffers with the transfer mode. The mask region is used
// only when both buffers have their origin at (0, 0).
void PrvCopyGWorldToGWorld(GWorldPtr src, GWorldPtr dst, const PrvLongRect* srcRect, const PrvLongRect* dstRect,
                           SInt16 mode, RgnHandle maskRgn);

// Copies the source (image coordinates, moved by the buffer's bounds origin)
// into the window's port; the mask region is dropped for a buffer whose
// origin is not (0, 0).
void PrvCopyGWorldToWindow(GWorldPtr gw, WindowRef window, const PrvLongRect& src, Rect dst, SInt16 mode,
                           RgnHandle maske);
