// Size and place of an image window: the size that shows the zoomed image
// whole, the largest size the screen allows, the size dragged with the grow
// box, the minimum size, the zoom that follows the size (movie documents
// always, still images with the setting "display fit to window after
// resize"), and re-centring the view after a zoom step.
//
// Every routine takes the image record and works on its window Bildfenster;
// a record without a (valid) window is left alone. Every sizing routine ends
// in Bildgroessesetzen, the one routine that changes the window's size.
// The 15 pixels in the sizes are the scroll bars' width (right) and height
// (bottom).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Sizes the window for a content of width x height (0 and 0: the zoomed
// image with rulers and footer) and places it on the screen it mostly lies
// on. With the tool panel shown a content width of 999 or less becomes 1200.
// With reposition the window moves to the top-left of the usable screen
// rectangle; without, it stays where it is when its top-left lies inside that
// rectangle.
void Fenstermax(Bildrec* bild, SInt32 width, SInt32 height, bool reposition);

// After a zoom change: resizes the window when the settings "display resize
// after scale" or "display resize if smaller" ask for it (never while the
// tool panel is shown), then scrolls so that image point (x, y) lies in the
// middle of the view.
void Neuegroesseauswerten(Bildrec* bild, SInt32 x, SInt32 y);

// Sets the window's size. A movie document takes any size and its zoom
// follows the window; an image window with mitMinimum is at least
// Bildfensterminbreite + 16 wide and 196 high. With mitReferenzrahmen the
// navigator palette's frame of the visible area is redrawn around the
// change. The fifth argument is not used.
void Bildgroessesetzen(Bildrec* bild, SInt32 width, SInt32 height, bool mitReferenzrahmen, SInt32 unbenutzt,
                       bool mitMinimum);

// The largest-size command: the window moves to the top-left of its screen's
// usable rectangle and grows to show the zoomed image whole (plus the border
// of "edit add border"), as far as that rectangle allows.
void Bildaufmaximalegroesse(Bildrec* bild, bool mitReferenzrahmen);

// Whether an operation that changed the image's size should fit the window
// to it: "display resize after scale" or "display resize if smaller" is on
// and the tool panel is hidden.
bool Doresizeafterscale(const Bildrec* bild);

// Tracks the grow box of an image window after a click at the global point
// `where` (minimum 64 x 64 for a movie document, Bildfensterminbreite x 180
// for an image, maximum 5000 x 5000) and sets the new size.
void Bildgroesseaendern(Bildrec* bild, Point where);

namespace pv::windows {

// The content size the window needs to show the zoomed image whole, without
// the scroll bars and the tool panel: each axis round(size x zoom + 0.49)
// plus the rulers, and the footer vertically.
void Benoetigtegroesse(const Bildrec* bild, SInt32& width, SInt32& height);

}  // namespace pv::windows
