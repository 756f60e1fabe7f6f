// Drawing contexts over pixel buffers, scaled and rotated transfers between
// buffers, and the drawing helpers in toolbox terms (toolbox rectangles,
// RGBColor, y growing downward) for the vector importers and the scaling
// effect. Everything draws through the platform's Core Graphics
// (platform/graphics/CoreGraphics.h, over cairo).
//
// A context made over a buffer works on a copy of its pixels: it is read
// when the context is made, and the drawing goes back into the buffer when
// the context is released (or flushed). Keep the buffer locked and leave
// its pixels alone until then.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

// ---- Contexts, images and colours

// A context on the buffer (its size, 8 bits per component, its row bytes):
// grey for an 8-bit buffer, otherwise 32-bit pixels whose first byte is
// alpha with alphaFirst, else left untouched. The colour space is the
// device's (profiles are accepted and not applied). Nil for a nil buffer, a
// depth other than 8 or 32, or when memory is short.
CGContextRef PrvCreateGWorldContext(GWorldPtr gw, bool alphaFirst, const FSSpec* profile, bool useRememberedProfile);
// A context over memory: depth 8 grey, any other depth 32-bit pixels with
// the first byte skipped; stored in *context (nil first). noErr, paramErr
// or memFullErr.
SInt32 PrvCreateBitmapContext(Ptr memory, SInt32 width, SInt32 height, CGContextRef* context, SInt32 rowBytes,
                              SInt16 depth);
// Contexts of floating-point components cannot be made over cairo: nil.
CGContextRef PrvCreateFloatContext(Ptr memory, SInt32 rowBytes, SInt32 width, SInt32 height);
// An image of a 32-bit buffer's pixels (a copy), its first byte taken as
// alpha with alpha set, else opaque. Nil for another depth.
CGImageRef PrvCreateImageFromGWorld(GWorldPtr gw, bool alpha);
CGImageRef PrvCreateImageFromContext(CGContextRef context);
CGColorRef PrvCreateRGBColor(double red, double green, double blue);
// The generic profile chosen in the colour settings (remembered for the run).
void PrvSetGenericProfile(const FSSpec& profile);
FSSpec PrvGetGenericProfile();
// Release and set the variable to nil (nil is accepted).
void PrvReleaseContext(CGContextRef* context);
void PrvReleaseImage(CGImageRef* image);
// Drawing into a QuickDraw port with 32-bit pixels: the context covers the
// port's pixel map; ending draws the result into the port and flushes it.
// paramErr for a port without 32-bit pixels.
SInt32 PrvBeginCGContext(CGrafPtr port, CGContextRef* context);
SInt32 PrvEndCGContext(CGrafPtr port, CGContextRef* context);
void PrvPathMoveTo(CGMutablePathRef path, double x, double y);
void PrvPathLineTo(CGMutablePathRef path, double x, double y);

// ---- Transfers between buffers (rectangles in the buffers' own
// coordinates)

// The whole 32-bit source scaled into the rectangle of the destination (its
// absolute width and height at its left and top), high quality.
void PrvDrawGWorldInRect(GWorldPtr source, GWorldPtr destination, Rect rect);
// The source rectangle into the destination rectangle. Depths below 8, a
// negative quality or rectangles of the same size: a plain copy of the bits.
// Otherwise a smooth scaling (32 bits; quality 0 normal, 1 high, more the
// best); 8- and 16-bit buffers take the nearest pixel.
void PrvCopyGWorldScaled(GWorldPtr source, GWorldPtr destination, const Rect* sourceRect, const Rect* destRect,
                         SInt32 quality);
// The source rectangle scaled into the window's port with the transfer mode
// and mask region.
void PrvDrawGWorldScaled(GWorldPtr source, WindowRef window, const Rect* sourceRect, const Rect* destRect,
                         SInt16 mode, RgnHandle mask);
inline void PrvDrawGWorldScaled(GWorldPtr source, WindowRef window, Rect sourceRect, Rect destRect, SInt16 mode,
                                RgnHandle mask) {
    PrvDrawGWorldScaled(source, window, &sourceRect, &destRect, mode, mask);
}
// The source rectangle turned by the angle (16.16 degrees; positive turns
// counter-clockwise as seen) and moved so that the turned rectangle's
// bounds start at (0, 0) of the destination. 32 bits are interpolated at the
// quality (0 normal, 1 high, more the best); 8 and 16 bits take the nearest
// pixel. destRect is not used.
void PrvRotateGWorld(GWorldPtr source, GWorldPtr destination, const Rect* sourceRect, const Rect* destRect,
                     Fixed angle, SInt32 quality);

// ---- Drawing helpers in toolbox terms: y is flipped with the target's
// height (Core Graphics y = height - toolbox y).
void PrvCGSetColor(CGContextRef context, const RGBColor& color);
void PrvCGStrokeLine(CGContextRef context, double x1, double y1, double x2, double y2, double height);
void PrvCGFillRect(CGContextRef context, const Rect& rect, double height);
void PrvCGStrokeRect(CGContextRef context, const Rect& rect, double height);
void PrvCGFillOval(CGContextRef context, const Rect& rect, double height);
void PrvCGStrokeOval(CGContextRef context, const Rect& rect, double height);
void PrvCGFillRoundRect(CGContextRef context, const Rect& rect, double rx, double ry, double height);
void PrvCGStrokeRoundRect(CGContextRef context, const Rect& rect, double rx, double ry, double height);
// Arcs and wedges are not drawn.
void PrvCGFillWedge(CGContextRef context, const Rect& rect, SInt16 startAngle, SInt16 arcAngle, double height);
void PrvCGStrokeArc(CGContextRef context, const Rect& rect, SInt16 startAngle, SInt16 arcAngle, double height);
// Mac Roman text in lines (a carriage return or a line feed each ends one),
// the first baseline at top + 3/4 of the size, each next one size x 1.1
// further down. Font codes: 1 Chicago, 3 New York, 4 Monaco, 5 Venice,
// 6 London, any other Geneva.
void PrvCGDrawText(CGContextRef context, const char* bytes, SInt32 length, double x, double top, double height,
                   SInt16 fontCode, double size);
const char* PrvCGFontName(SInt16 fontCode);

// Draws the whole 32-bit source into the context's rectangle (the target's
// coordinates; height is the context's). With a target buffer and resample
// the colours are treated in linear light: a rectangle exactly half the
// source (width div 2, height div 2) gets each 2 x 2 block averaged,
// otherwise the source is resampled to the whole target; both write only
// red, green and blue. Otherwise the source is drawn into the rectangle at
// the quality (1 nearest pixel, 2 the default, any other value the best),
// antialiased when asked.
void PrvCGDrawGWorld(GWorldPtr source, CGContextRef context, GWorldPtr target, Rect rect, SInt32 height,
                     bool resample, SInt32 quality, bool antialias);

namespace pv::bridges::detail {
// Test hook: how often PrvCGDrawGWorld ran on this thread and its last
// quality.
struct CGDrawRecord {
    SInt32 calls = 0;
    SInt32 quality = 0;
};
CGDrawRecord& CGDrawGWorldRecord();
}  // namespace pv::bridges::detail
