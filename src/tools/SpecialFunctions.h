// The special functions of an image window: one-shot picks that a menu
// command arms (straightening along a drawn line, the share of a colour,
// red-eye reduction inside an oval, dragging the unskew handles, the
// white-balance pick), the white balance and its tool, the count of
// selected pixels and the in-place rotation of an offscreen buffer.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Counts the selected pixels and tells the user.
void Countpixelsofselection(Bildrec* bild);

// Turns the buffer by `grad` degrees in place (its size stays; uncovered
// corners take the background colour); with `zuschneiden` the image is then
// cropped to the turned content, with `proportional` also back to the
// buffer's former aspect ratio.
void Dorotategworld(Bildrec* bild, GWorldPtr* gw, double grad, bool zuschneiden, bool proportional);
// One frame of the live straightening preview: the image at the window's
// zoom turned by the angle (degrees) about the press point (window
// coordinates), with the live grid when the preferences ask for it. False
// when the image has fewer than 8 bits or no copy could be made.
bool Geraderichtvorschau(Bildrec* bild, Point druckpunkt, double winkel);

// White balance of a 32-bit image: the reference colour becomes white. The
// reference is read at the window point when `mitpunkt` is set, else given
// as 8-bit components; `mitundo` saves an undo level and marks the image
// changed. paramErr for an image that is not 32-bit.
OSErr Sonderfunktionweissabgleich(Bildrec* bild, Point punkt, bool mitpunkt, SInt32 rot, SInt32 gruen, SInt32 blau,
                                  bool mitundo);
// The same with a given colour, without an undo level (batch actions and
// scripts).
OSErr Sonderfunktionweissabgleich(Bildrec* bild, bool mitpunkt, SInt32 rot, SInt32 gruen, SInt32 blau);

void Werkzeugweissabgleich(Bildrec* bild, Point where);

// Runs the armed special function at the window point and disarms it
// (the unskew handles, mode 5, stay armed).
void Sonderfunktionausfuehren(Bildrec* bild, Point where);

// Disarms the special function of the image; unskew handles are dropped.
void Sonderfunktionaus(Bildrec* bild);

namespace pv::tools {

// The straightening angle of a line from p to q (window points): the line's
// direction in degrees brought into (-45, 45].
double Linienwinkel(Point p, Point q);

// The white balance on 32-bit pixels (alpha, red, green, blue bytes): each
// colour byte c with reference r becomes 255 when c >= r, else c * 255 / r.
void Weissabgleichpixel(UInt8* basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, UInt8 rot, UInt8 gruen,
                        UInt8 blau);

// The margins (negative) that crop a w x h image turned by `grad` degrees to
// its turned content, and those that then bring the w2 x h2 result back to
// the ratio w : h.
struct Drehraender {
    SInt32 oben, unten, links, rechts;
};
Drehraender Drehbeschnitt(SInt32 w, SInt32 h, double grad);
Drehraender Proportionsbeschnitt(SInt32 w, SInt32 h, SInt32 w2, SInt32 h2);

// The number of selected pixels (the selection's mask at its place, cut to
// the image); a buffer that cannot be made gives its status and 0.
SInt64 Markierungspixelzaehlen(const Bildrec* bild, OSErr& status);

// The shrunk size and place of the red-eye oval's content: width and height
// cut by `prozent` percent, centred in the oval's rectangle.
Rect Rotaugenziel(const Rect& oval, SInt32 prozent);

}  // namespace pv::tools
