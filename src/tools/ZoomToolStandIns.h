// Stand-ins for routines of the image window's tools and palettes that the
// window sizing and the zoom commands call before the tools exist: the
// minimum width of an image window, converting a window point to image
// pixels, waiting for the mouse to move while the button is held, and the
// dialogs for another zoom. The tools' own issue replaces each with the real
// routine of the same name. The dialogs record their call in the shared
// stand-in log (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// The minimum width of an image window: 460 when "display show details in
// window" is on, else 260.
SInt32 Bildfensterminbreite();

// The image pixel under the window point: the drawing offsets, the tool panel
// and the zoom taken off, rounded down and kept inside the image.
void Punktingrafikumrechnenxy(const Bildrec* bild, Point punkt, SInt32& x, SInt32& y);

// Waits while the mouse button stays down and the mouse does not move;
// returns the new mouse point (local to the current port) in maus. With
// shiftBeobachten it also returns when the shift key changes, reporting the
// new state in shiftUnten.
void Wartenaufmaus(Point& maus, bool shiftBeobachten, bool& shiftUnten);

// The dialogs for another proportional and another non-proportional zoom:
// they record their call, tell the user that they are not available yet
// and leave the zoom as it is.
void Proportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y);
void Unproportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y);
