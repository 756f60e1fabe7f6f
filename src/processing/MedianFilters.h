// The noise filter of the median command, the smudge tool and the slider
// previews: every pixel of a 32-bit buffer is replaced (all four bytes) by
// the pixel of its (2r + 1) x (2r + 1) neighbourhood whose luminance
// (30 red + 59 green + 11 blue) / 100 lies closest to the neighbourhood's
// mean luminance (integer mean; the first such pixel in row order wins).
// Pixels beyond the edges repeat the edge pixels.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Prozentdialogrec;

// Radius 1 to 22 (callers pass 1 to 5). With `zeigen` the busy cursor and
// the percentage in `prozent`. memFullErr (alert shown, routed by
// `meldeart`) when the row copies cannot be had; buffers that are not
// 32-bit stay as they are.
OSErr Truecolormedianregeln(GWorldPtr gw, SInt32 radius, bool zeigen = false, SInt32 meldeart = 1,
                            Prozentdialogrec* prozent = nullptr);
