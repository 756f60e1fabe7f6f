// Red eye, glass blocks and the overlaid grid with their settings dialogs
// (DLOG 455, 474 and 437); the pixel work is in processing/EffectKernels.h.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

void Glassblocks(Bildrec* bild);

// Repaints the red pixels inside the selection of a 32-bit image; true
// when pixels changed. `bereich` is widened by every changed pixel (image
// coordinates).
bool Removeredeye(Bildrec* bild, Rect& bereich);

void Removeredeyesettings();

void Overlaygrid(Bildrec* bild);
