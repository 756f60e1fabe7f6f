// The colour-table palette of an indexed image (depth 2, 4 or 8): the colour
// table as a grid of cells in 256 x 64 pixels (cells of 64, 32 or 8 pixels),
// in a floating window or in a pop-up of the same look that opens from the
// tool box's colour swatches. A click picks the foreground colour; a double
// click edits the entry. Also keeps an image's colour indices valid against
// its table and refreshes the text tool's box after colour changes.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Opens the palette window at the global point (h, v).
void Farbfensteroeffnen(Bildrec* bild, SInt16 h, SInt16 v);
// Draws the grid and every entry into `window` (the palette or the pop-up);
// with `abbrechbar` the drawing stops once the mouse button is up. The
// index argument is not used.
void Farbfensterinhaltzeichnen(Bildrec* bild, SInt16 index, bool abbrechbar, WindowRef window);
// Draws (or removes) the mark of one cell.
void Farbfeldmarkieren(Bildrec* bild, SInt16 index, bool markiert, WindowRef window);
// A click in the palette window; true when the foreground colour changed.
bool Klickinfarbfenster(Point where, Bildrec* bild);
// The colour pop-up of a tool box swatch anchored at the tool box point
// (h, v); true when a colour was chosen (index and colour then changed).
bool Farbpopupauswahl(Bildrec* bild, SInt16 h, SInt16 v, SInt16& index, RGBColor& farbe, const Rect& feld,
                      bool vordergrund);
// The entry under a palette point; false outside the table or for depths
// above 8.
bool Farbfenstermausindexholen(Point where, const Bildrec* bild, SInt16& index);
// For depths up to 8: the image's colour indices within its table, their
// colours from it.
void Farbindexueberpruefen(Bildrec* bild);
// Invalidates the text tool's box in the image window, when there is one.
void Invaltextbox(Bildrec* bild);

namespace pv::tools {
// Cell size of the grid at the depth: 64, 32 or 8; 0 for other depths.
SInt32 Farbzellengroesse(SInt32 tiefe);
}  // namespace pv::tools
