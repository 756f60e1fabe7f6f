// An 8-bit colour as the toolbox's 16-bit one, for the tests' expectations.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

namespace pvtest {

inline RGBColor Rgb8(int r, int g, int b) { return RGBColor{UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)}; }

}  // namespace pvtest
