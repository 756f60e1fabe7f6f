// Stand-ins for the drawing-context services of the service layer: a bitmap
// context over a pixel buffer's memory and drawing a 32-bit pixel buffer
// scaled into it. The service layer's own issue replaces them with the real
// routines of the same names (over cairo).
//
// Until then the drawing is done here directly on the pixel bytes, so that
// the callers' images come out right: a context only remembers its buffer.
// Only 32-bit buffers can be drawn into; other contexts draw nothing. Every
// call is recorded in the shared stand-in log (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct CGContext;
using CGContextRef = CGContext*;

// A context drawing into the buffer's pixels (8 bits per component, the
// buffer's row bytes): grey for an 8-bit buffer, otherwise 32-bit pixels
// whose first byte is alpha with alphaFirst, else skipped. Nil for a nil
// buffer or when memory is short. Release it with PrvReleaseContext.
CGContextRef PrvCreateGWorldContext(GWorldPtr gw, bool alphaFirst, const FSSpec* profile, bool useRememberedProfile);
void PrvReleaseContext(CGContextRef context);

// Draws the whole 32-bit source into the context's rectangle `rect` (buffer
// coordinates; `height` is the context's height, used by the real service to
// flip the rectangle). With a target buffer and `resample` the colours are
// treated in linear light: a target exactly half the source (width div 2,
// height div 2) gets each 2 x 2 block averaged, otherwise the source is
// resampled to the whole target; both write only red, green and blue. The
// plain drawing writes red, green and blue of the pixels inside the
// rectangle and the buffer, at the quality: 1 nearest pixel, 2 the default
// (linear interpolation), any other value high quality (a cubic filter).
void PrvCGDrawGWorld(GWorldPtr source, CGContextRef context, GWorldPtr target, Rect rect, SInt32 height,
                     bool resample, SInt32 quality, bool antialias);
