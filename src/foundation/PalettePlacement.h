// Placement of an image's palettes next to their image window: after the
// window is dragged, zoomed or resized, each palette that follows its window
// goes to a fixed spot beside it, or to a fallback spot when the preferred
// one would lie off the screen. Positions are global coordinates of a
// window's content top-left; windows are moved without coming to the front.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// For an image window (not one of its palettes): places the coordinates
// palette and, when the settings let palettes follow ("window auto position"
// 1 and "display fixed tool windows" 0), the tool box, information,
// navigator, detail and film palettes.
void Zusatzfensterpositionieren(WindowRef window);
// Move the tool box and the information palette, when present.
void Werkzeugkisteoptimalpositionieren(Bildrec* bild);
void Bildinfooptimalpositionieren(Bildrec* bild);
// The spots of the navigator, the detail and the film palettes.
void Referenzoptimaleposition(Bildrec* bild, Point& pos);
void Detailoptimaleposition(Bildrec* bild, Point& pos);
void Filmoptimaleposition(Bildrec* bild, Point& pos);

// Moves a floating palette by the least amount that brings its whole frame
// onto the desktop (below the menu bar, inside the screens' area); a palette
// larger than the desktop keeps its title bar and left edge on it.
void Paletteaufdemschirmhalten(WindowRef palette);

// Moves the coordinates palette, when open, to its place above the image
// window's top edge, 169 pixels left of its right edge (the palette is built
// in tools/CoordinatesPalette.cpp).
void Koordinatenpositionieren(Bildrec* bild);
