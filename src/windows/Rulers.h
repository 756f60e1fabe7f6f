// Rulers and grids of an image window: the horizontal and vertical rulers in
// one of six units with the unit button and the mouse marker, the pixel grid
// at high zoom and the user grid.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Width of the rulers: 0 while the tool panel is shown, else 16 when the
// setting "edit show rulers" is on.
SInt32 Rulerswidth(const Bildrec* bild);
// Whether the rulers are drawn: not with the tool panel or for a movie.
bool Rulersvisible(const Bildrec* bild);
// Draws both rulers and the unit button (offscreen, then into the window).
void Displayrulers(Bildrec* bild);
// Shows the mouse position (image pixels) in both rulers. The second argument
// is not used.
void Displayrulermarker(Bildrec* bild, SInt32 unbenutzt, SInt32 x, SInt32 y);
// Draws the pixel grid and the user grid over the image area.
void Drawgrid(Bildrec* bild);

namespace pv::windows {

// Image pixels per unit of "display unit" (1 pixels … 6 picas) at the
// horizontal resolution; a value outside 1 to 6 counts as pixels.
double Linealeinheit(SInt32 einheit, double aufloesungx);
// The label step: 1, 10, 100 or 1000 units between labelled ticks for p
// window pixels per unit.
SInt32 Linealbeschriftungsschritt(double p);

}  // namespace pv::windows
