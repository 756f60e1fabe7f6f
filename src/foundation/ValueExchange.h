// Small value helpers: a picture's frame read from its big-endian data, the
// exchange of two values and the normalisation of a rectangle.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// The frame (top, left, bottom, right) stored after the 16-bit size at the
// start of a picture's data, big-endian; an empty rectangle for nil or data
// shorter than 10 bytes.
void Pvgetpictureframe(Handle picture, Rect& rect);
void Swapint(SInt16& a, SInt16& b);
void Swaplongint(SInt32& a, SInt32& b);
void Swaprgb(RGBColor& a, RGBColor& b);
// Left at most right and top at most bottom, by exchanging what is the wrong
// way round.
void Rechtecktesten(Rect& rect);
