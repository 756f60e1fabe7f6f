// The detail palette of an image window: a resizable floating loupe that
// shows the pixels around the mouse position magnified (0.25, 0.5 or 1 to 10
// palette pixels per image pixel), marks the centre pixel, and shows a
// floating selection's pixels over the image. Two small buttons at its
// top-left corner change the magnification; a click elsewhere chooses the
// colour of the centre marks.
#pragma once

#include "bridges/PrvLongRect.h"
#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Limits of the palette's content when it is resized.
inline constexpr SInt32 kDetailminimum = 110;
inline constexpr SInt32 kDetailmaximum = 16000;

// Opens the palette when closed, closes it (storing its size) when open.
void Detailfenstertoggeln(Bildrec* bild);
// Shows the neighbourhood of the image position (x, y); nothing when the
// palette is closed or the position is the one shown last.
void Detailausgeben(Bildrec* bild, SInt32 x, SInt32 y);
// Draws the palette's background, buttons, label and marks; the next
// Detailausgeben draws the neighbourhood again.
void Redrawdetailfenster(Bildrec* bild);
// A mouse-down in the palette (local point).
void Klickindetailfenster(Bildrec* bild, Point where, bool shift, const EventRecord& event);
// Grow-box tracking (global point) and resizing to a given content size.
void Detailfenstergroesseaendern(Bildrec* bild, Point where);
void Detailfenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height);
// The clip region: the window less the buttons and the four centre marks.
void Detailclipberechnen(Bildrec* bild);
// Paints the four centre marks in "detail farb rec".
void Detailmarkenzeichnen(Bildrec* bild);

namespace pv::tools {
// The next smaller and larger magnification of the buttons (the same value
// at the limits 0.25 and 10).
double Detailzoomkleiner(double zoom);
double Detailzoomgroesser(double zoom);
// Source rectangle (image pixels) and destination rectangle (palette
// pixels) of the neighbourhood of (x, y) in a palette of w x h, clipped to
// the image's size.
void Detailrechtecke(double zoom, SInt32 w, SInt32 h, SInt32 x, SInt32 y, SInt32 bildbreite, SInt32 bildhoehe,
                     PrvLongRect& quelle, Rect& ziel);
}  // namespace pv::tools

// The main loop's part: when the global mouse lies over the image area of an
// image window whose detail palette is open, shows the pixel under it.
void Detailmausverfolgen(WindowRef window, Point global);
