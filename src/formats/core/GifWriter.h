// State the GIF writer shares with the batch conversion.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

// The palette (256 colours) of the animation the batch conversion is
// building, or nil. The batch owns the block; a GIF written as the start of
// an animation copies its palette into it, and each frame appended later is
// given a local colour table when its colours differ from it.
extern RGBColor* G_gifpaletteptr;
