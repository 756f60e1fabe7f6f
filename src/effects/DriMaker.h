// The DRI maker (dynamic range increase): the open images, taken as
// differently exposed shots of one scene, are combined brightest first into
// a new image "DRIMaker": where a pixel of the brighter result is brighter
// than the threshold, it takes (graded by range and response) from the next
// darker shot. Three sliders in DLOG 4043 set threshold, range and response
// while a reduced preview of the result is redrawn; the open images are not
// changed.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

inline constexpr SInt16 kDridialogid = 4043;
inline constexpr SInt16 kDridialogposslot = 204;
inline constexpr SInt32 kDrihoechstbilder = 19;
inline constexpr SInt16 kDriwenigerbilder = 1198;  // program string: fewer than two images

void Drimaker();

// One step of the combination: a new 32-bit buffer of the base's size (nil
// when it cannot be made). With T = schwelle / 100, R = bereich / 100 and
// K = antwort / 100, a base pixel of luminance L = (30 r + 59 g + 11 b) / 2550
// above T is mixed with the other pixel, the base weighing
// min(255, trunc(max(0, (1 - (L - T) / R) * K * 255))); the alpha byte is
// 255 (opaque).
GWorldPtr PrvBlendExposures(GWorldPtr basis, GWorldPtr andere, SInt32 schwelle, SInt32 bereich, SInt32 antwort);
// The mean luminance of a 32-bit buffer on the scale 0 to 10:
// (30 r + 59 g + 11 b) / 2550 (white is 10).
double PrvMeanLuminance(GWorldPtr gw);

namespace pv::effects {
// Every exposure in order (brightest first), blended step by step; nil when
// fewer than two are given or a buffer cannot be made.
GWorldPtr Belichtungenmischen(const GWorldPtr* belichtungen, SInt32 anzahl, SInt32 schwelle, SInt32 bereich,
                              SInt32 antwort);
}  // namespace pv::effects
