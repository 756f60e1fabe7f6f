// The pencil and eraser tools, the eyedropper and colour sampling, and the
// stroke tracking that the brush tools (pencil, eraser, stamp, smudge) share.
#pragma once

#include <functional>
#include <string>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// The colour of image pixel (h, v) (clamped to the image), read from the
// floating selection where it covers the point. art >= 1 is the sampling
// radius of the direct depths: r reads the (2r - 1) x (2r - 1) square around
// the point (edge pixels standing in for those outside). index receives the
// colour-table index at depths up to 8 and is left alone for deeper images;
// farbe always receives the colour. False only without pixels.
bool Punktfarbeholen(Bildrec* bild, SInt32 h, SInt32 v, SInt16& index, RGBColor& farbe, SInt32 art);

// The average colour of the columns x0 .. max(x1, x0 + 1) - 1 and rows
// y0 .. max(y1, y0 + 1) - 1; at depths up to 8 the pixel (x0, y0).
bool Flaechenfarbeholen(Bildrec* bild, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt16& index, RGBColor& farbe);

// The pencil (art 4) or the eraser (art 5) from the window point `where`
// until the button is released; shift at the press locks the stroke to the
// axis it first moves along. One undo level per stroke.
void Werkzeugmalenoderradieren(Bildrec* bild, Point where, SInt16 art, bool shift);

// The eyedropper: picks the foreground colour (the background colour with
// command, or while the eraser is the tool) under the mouse until the button
// is released; shift at depths above 8 averages a dragged rectangle.
void Werkzeugabtasten(Bildrec* bild, bool command, bool shift);

namespace pv::tools {

// Calls `punkt` for each pixel of the line from a to b, one pixel at a time
// along the longer axis (the other coordinate rounded to nearest).
void Linieabschreiten(Point a, Point b, const std::function<void(SInt32 h, SInt32 v)>& punkt);

// Follows the mouse from the window point `start` while the button is down:
// `schritt` gets each segment (previous and current window point), the first
// one from start to start, and the segment to the release point as well.
// With `achsensperre` the stroke keeps to the axis it first moves along.
void Strichverfolgen(Point start, bool achsensperre, const std::function<void(Point von, Point bis)>& schritt);

// After a brush step: redraws the changed image area (the whole image below
// 100 %), the grid, and shows the point p (image pixels) in the detail palette.
void Pinselschrittzeigen(Bildrec* bild, PrvLongRect bereich, Point p);
PrvLongRect Rechteckvereinigen(const PrvLongRect& a, const PrvLongRect& b);

// Saves the port and makes the locked buffer the port with a fresh pen,
// black on white, erased to white when `leeren` (undone by GWorldRestaurieren).
void Pufferalsport(GWorldPtr puffer, bool leeren);

// A window point in image pixels, clamped to the image.
Point Bildpunkt(const Bildrec* bild, Point fenster);

// The eyedropper's colour rows in the coordinates palette. Oeffnen makes the
// palette 30 wider and three times as high (and one), with a line at its old
// height; Zeigen writes the colour's red, green and blue and its HTML text
// into the two rows below (only when they change); Schliessen gives the
// palette its size and its clip back.
struct Pipettenanzeige {
    WindowRef fenster = nullptr;
    Rect alt{};
    SInt16 hoehe = 0;
    std::string zuletzt;
    RgnHandle altclip = nullptr;  // the palette's clip while it is enlarged

    void Oeffnen(WindowRef w);
    void Zeigen(const RGBColor& farbe);
    void Schliessen();
};

}  // namespace pv::tools
