// The DJ1000 camera's raw sensor files: 243 rows of 512 one-byte samples of
// a colour mosaic, turned into red, green and blue planes.
#pragma once

#include "platform/MacTypes.h"

namespace pv::dj1000 {

constexpr SInt32 kZeilen = 243;
constexpr SInt32 kSchritt = 512;
constexpr SInt32 kEbene = kZeilen * kSchritt;  // values of one plane

}  // namespace pv::dj1000

// Fills the red, green and blue planes (512 values a row, 243 rows; the
// colour 0 … 255 in each value) from `roh`, which holds at least 124,416
// bytes; `arbeit` is a plane of scratch. The processed area is rows 1 to
// 241 and columns 10 to 509. Black and white levels are found for each
// file (3 per cent of the pixels clipped at each end).
void Dj1000Interpolate(const UInt8* roh, SInt16* rot, SInt16* gruen, SInt16* blau, SInt16* arbeit);
