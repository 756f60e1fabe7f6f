// Palettes read from files as 8-bit components.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Widens the 8-bit components held in the first 2^depth entries of the
// palette to 16 bits (v * 257, so 255 becomes 65,535). Depths above 8 are
// taken as 8 (the palette has 256 entries); depths below 1 change nothing.
void Achtbitpalettebearbeiten(SInt32 depth, RGBColor* palette);
