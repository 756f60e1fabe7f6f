// Lines and shapes: the line tool (12) and the rectangle, rounded rectangle
// and oval tools (14 to 19, filled or framed), their drawing with QuickDraw
// or anti-aliased, arrowheads, and snapping a point to the grid and the zoom
// raster.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct CGContext;

// Shape kinds.
inline constexpr SInt16 kFormrechteck = 0;
inline constexpr SInt16 kFormrundrechteck = 1;
inline constexpr SInt16 kFormoval = 2;
inline constexpr SInt16 kFormlinie = 3;

// The tool: press at the window point `where`, drag a live preview, release;
// the shape is then drawn into the pixels with one undo level. A click
// without dragging draws nothing.
void Werkzeugelement(Bildrec* bild, Point where, SInt16 form, bool gefuellt);

// Snaps a window point to the grid (with "edit grid active") and to the
// zoom raster (zoom factors of 1 and more).
void Punktaufrasterziehen(const Bildrec* bild, Point& punkt);

// Draws the shape from image point p1 to p2 (h = x, v = y) with QuickDraw
// into the buffer: pen penH x penV, the tool colours, the transfer mode and,
// filled, the tool pattern. Area shapes cover both end pixels.
void Elementzeichnen(Bildrec* bild, SInt16 form, Point p1, Point p2, bool gefuellt, SInt16 penH, SInt16 penV,
                     GWorldPtr puffer);

// The same anti-aliased (not used for rounded rectangles); with an alpha
// buffer and "edit draw in alpha channel" the shape also goes into alpha in
// black. A buffer that cannot be made ends the drawing without a change.
void Elementglattzeichnen(Bildrec* bild, SInt16 form, Point p1, Point p2, bool gefuellt, SInt16 penH, SInt16 penV,
                          GWorldPtr puffer, GWorldPtr alphapuffer);

// Fills the arrowhead at (x0, y0) pointing away from (x1, y1): into the
// context when one is given, else into the current port with its pen
// pattern, mode and colour.
void Pfeilspitzezeichnen(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt32 stift, SInt32 groesse,
                         CGContext* kontext);
