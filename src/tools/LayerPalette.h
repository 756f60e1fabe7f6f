// The layer palette of an image window: one 38-point row per layer with a
// visibility mark, a thumbnail (the first row's is the image), the layer's
// name and a menu button for removing or flattening layers. Clicking a row
// makes its layer current; clicking the visibility column shows or hides a
// layer other than the current one.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Opens the palette of the window's image when closed, closes it when open.
void Layerfenstertoggeln(WindowRef window);

void Redrawlayerfenster(Bildrec* bild);

// A mouse-down in the palette (local coordinates).
void Klickinlayerfenster(Bildrec* bild, Point where);

// Sizes an open palette to the layer count: 250 wide, 38 per layer, at
// least 38.
void Updatelayerfenster(Bildrec* bild);

namespace pv::layers {
inline constexpr SInt32 kLayerzeile = 38;
inline constexpr SInt32 kLayerbreite = 250;
}  // namespace pv::layers
