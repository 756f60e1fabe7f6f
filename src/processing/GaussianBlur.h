// The Gaussian blur behind the unsharp mask and the local contrast
// enhancement: a separable kernel blurs a rectangle of a 32-bit pixel buffer
// (every byte of a pixel, alpha included, is its own channel), and the
// blurred and unblurred bytes are then combined.
//
// The radius r the user types (in pixels) gives the standard deviation
// s = |r| + 1 and the reach 2 s: the kernel has 2 ceil(2 s - 0.5) + 1 taps,
// each the Gaussian's mean over its pixel (sampled at fiftieths of a pixel),
// normalised to a sum of 1. In ImageMagick's terms radius r is
// `-gaussian-blur Kxs` (and `-unsharp Kxs+amount+threshold/255`) with
// s = r + 1 and K = ceil(2 s - 0.5); inside the image the results agree within
// 2 levels. At the ends of a line the taps that fall outside are left out and
// the rest renormalised (ImageMagick repeats the edge pixel instead).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Prozentdialogrec;

// Blurs the rectangle x1 <= x < x2, y1 <= y < y2 of `quelle` (32 bits,
// bytesprozeile 4) into `ziel` (same size) and combines it with the source:
//   modus 0 (unsharp mask): d = h - b; d = 0 when |2 d| < schwelle;
//     result h + d * staerke, truncated;
//   modus 1 (local contrast): e = |h - b|;
//     result (e * trunc(h * staerke) + h * (255 - e)) / 255;
// each limited to 0..255 (h the source byte, b the blurred one). Pixels of
// `ziel` outside the rectangle are not touched. The work goes in bands of
// lines from top to bottom; besides the buffers it needs a ring of
// 256 + 2 x reach lines of the rectangle and a few lines per thread. With
// `fortschritt` the progress goes from 0 to 100 over the bands. memFullErr
// when that working memory cannot be had (then neither buffer is touched),
// paramErr for buffers that are not 32-bit or of different sizes, a
// rectangle outside them or a radius that is not a number.
OSErr PrvUnsharpRegion(GWorldPtr quelle, GWorldPtr ziel, SInt32 breite, SInt32 hoehe, SInt32 bytesprozeile,
                       double radius, double staerke, SInt32 schwelle, SInt32 x1, SInt32 x2, SInt32 y1, SInt32 y2,
                       Prozentdialogrec* fortschritt, SInt32 modus);

// Unsharp mask of a whole 32-bit buffer in place: radius in hundredths of a
// pixel, amount in percent, threshold in levels (rounded). Buffers of other
// depths stay as they are (noErr). The buffer is worked in place, with the
// working lines of PrvUnsharpRegion, not a copy of the picture; memFullErr,
// with the buffer unchanged, when they cannot be had. With `zeigen` a progress dialog
// shows message 810 (its alerts routed by `meldeart`).
OSErr Truecolorunsharpmask(GWorldPtr gw, double radius, double staerke, double schwelle, bool zeigen = false,
                           SInt32 meldeart = 1);
// Local contrast enhancement: the same blur, threshold 0, combination mode 1;
// progress message 1155.
OSErr Truecolorenhancelocalcontrast(GWorldPtr gw, double radius, double staerke, bool zeigen = false,
                                    SInt32 meldeart = 1);

namespace pv::processing {
// The normalised weights of the kernel for a radius in pixels (taps in
// order, centre in the middle). Empty when the radius is not a number.
std::vector<double> Gausskern(double radius);
}  // namespace pv::processing
