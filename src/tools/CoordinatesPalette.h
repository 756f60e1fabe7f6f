// The coordinates palette and the measure tool. The palette sits above the
// image window's top-right corner and shows the mouse position (or the size
// being dragged) in the display unit, relative to a picked origin, and for
// georeferenced images in map metres; the same routine writes position and
// colour into the window's bottom bar. The measure tool (tool 23) calibrates
// a scale and measures distances, areas, radii, the brightness statistics of
// a rectangle and the angle between two segments.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Tools: shows (or hides) the coordinates palette.
void Koordinatentoggeln(Bildrec* bild);

void Redrawkoordinaten(Bildrec* bild);

// Shows a position (x, y 1-based image pixels, istgroesse false) or a size
// in the bottom bar and the palette; with `farbig` the value areas show a
// size traffic light. Unchanged values draw nothing.
void Koordinatenausgeben(Bildrec* bild, SInt32 x, SInt32 y, bool istgroesse, bool farbig);

// A click into the palette: the next click into the image picks the origin
// (a second click cancels that).
void Klickinkoordinatenfenster(Bildrec* bild);

// The origin pick of a click into the image at the window point.
void Koordinatenursprungsetzen(Bildrec* bild, Point where);

// One pixel count (along x) in the display unit; an unknown unit gives no text.
void Wertineinheitholen(const Bildrec* bild, double wert, Str255& text);
// The product a x b in the display unit squared.
void Wert12ineinheitholen(const Bildrec* bild, double a, double b, Str255& text);

// The measure mode menu at the tool box point (h, v).
void Messenmodusaendern(Bildrec* bild, SInt32 h, SInt32 v);

void Werkzeugmessen(Bildrec* bild, Point where);

// Sets angle point `index` (0 to 3) to the image pixel (x, y), keeps the four
// points in the settings and gives the angle between the two segments.
void Winkelpunktsetzen(Bildrec* bild, SInt32 index, SInt32 x, SInt32 y, Str255& text);

void Koordinaten_init();

namespace pv::tools {

// The angle in degrees (0 to 180) between segment 0-1 and segment 2-3 of
// four points (x0, y0, ... x3, y3).
double Winkelzwischen(const SInt32 (&punkte)[8]);
// "12.34" and the degree sign.
void Winkeltext(double grad, Str255& text);

// The reading of measure mode 1 to 5 for the drag from p to q (image
// pixels): its value with two decimals, a blank, the unit name (and "^2"
// for the areas). Modes 1 and 2: the length x scale; 3 and 5: |dx| x |dy| x
// scale^2; 4: |dx| / 2 x scale.
void Messwerttext(SInt32 modus, Point p, Point q, double massstab, const Str255& einheit, Str255& text);

// The statistics part of rectangle mode: the corners ordered, the lowest,
// highest and mean brightness of the 256 counts over the rectangle's area
// (an empty rectangle has mean 0).
struct Rechteckstatistik {
    SInt32 links, oben, rechts, unten;
    SInt32 minimum, maximum;
    double mittel;
};
Rechteckstatistik Statistikberechnen(Point p, Point q, const SInt32 (&zaehler)[256]);

// The colour of a size in the traffic light: red below 800 on the larger
// side, yellow below 1,200, else green.
RGBColor Groessenampel(SInt32 x, SInt32 y);

}  // namespace pv::tools
