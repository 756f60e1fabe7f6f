// The selection of an image and the conversion between window points and
// image pixels.
//
// An image's selection is its mask (Markierungsregion, nil without a
// selection) in coordinates relative to the top-left corner of its rectangle
// (Markierungsrect, image pixels, right and bottom exclusive, 32-bit), the
// flag that it is exactly its rectangle, and, while it floats, the lifted
// pixels (Markierungsgworld) with their alpha (Markierungsmaske). The
// rectangle may lie partly or wholly outside the image after a move: every
// routine here that reads or writes image pixels cuts it to the image.
//
// Window to image: the image pixel under a window point is the one whose
// window span (its left edge image-to-window, up to the next pixel's left
// edge) holds the point; this is exact at any zoom and agrees with
// Grafikinbildschirmumrechnen, so a drag covers exactly the pixels drawn
// under it. Image to window rounds halves away from zero.
#pragma once

#include "bridges/PrvLongRect.h"
#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// ---- Selected pixels
// Hands out the selected pixels: the floating buffers themselves (isCopy
// false) or a new copy of the selection rectangle, white outside the mask and
// outside the image (isCopy true). The caller knows that a selection exists.
// Passing the image's own floating buffer fields while nothing floats lifts
// the selection. False (after the status alert) when a buffer cannot be made.
bool Pvgetselectiondata(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool& kopie);
// Takes the pixels back: a changed copy is written through the mask onto the
// part of the selection that lies in the image; copies are freed; the
// variables become nil; with `geaendert` the image is marked changed.
void Pvreturnselectiondata(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool kopie, bool geaendert);
// Selects the area `region` (relative to the rectangle's top-left; copied,
// it stays the caller's and may be offset) at the rectangle; with a selection
// already there the two are united. Always true.
bool Pvsetselection(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, RgnHandle region,
                    bool rechteckig);
// Selects the area of `region`, given in image pixels, when it is not empty:
// the region is made relative to its bounds (it stays the caller's) and the
// selection is marked not rectangular.
void Regionauswaehlen(Bildrec* bild, RgnHandle region);
// A rectangular selection, corners in any order, cut to the image; stored as
// the last selection in the settings. Without `behalten` the old selection
// is ended first; with it the rectangle is added.
void Quadratischemarkierung(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, bool behalten);

// ---- Hit tests and small geometry
// The window point lies inside the selection as shown / within 8 window
// pixels of it. False without a selection.
bool Punktinnerhalbmarkierung(const Bildrec* bild, Point fensterpunkt);
bool Punktnahemarkierung(const Bildrec* bild, Point fensterpunkt);
// point.h in the closed interval x .. x + dx and point.v in y .. y + dy (dx,
// dy may be negative).
bool Bildschirmpunktindelta(Point punkt, SInt32 x, SInt32 y, SInt32 dx, SInt32 dy);
// The same with the image point (x, y) converted to the window first.
bool Punktindelta(const Bildrec* bild, Point punkt, SInt32 x, SInt32 y, SInt32 dx, SInt32 dy);
// Orders a rectangle's corners (top above bottom, left before right).
void Rechteckpruefen(Rect& r);
void Longrechteckpruefen(PrvLongRect& r);
// The window rectangle of an image rectangle (ordered; exact to the edges of
// the pixels drawn).
Rect Fensterrechteck(const Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten);
// Draws the rubber-band frame of an image rectangle in the current port,
// clipped to the image area; drawn a second time it is gone.
void Gepunktetesrechteck(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten);

// ---- Coordinates
// Window point to image pixel, kept inside the image / not.
void Punktingrafikumrechnenxy(const Bildrec* bild, Point punkt, SInt32& x, SInt32& y);
void Punktingrafikumrechnenxyohnecheck(const Bildrec* bild, Point punkt, SInt32& x, SInt32& y);
// In place (h becomes x, v becomes y; cut to 16 bits).
void Punktingrafikumrechnen(const Bildrec* bild, Point& punkt);
void Punktingrafikumrechnenohnecheck(const Bildrec* bild, Point& punkt);
// Image pixel (its top-left corner) to window point.
void Grafikinbildschirmumrechnen(const Bildrec* bild, SInt32 x, SInt32 y, SInt32& h, SInt32& v);

// ---- Step scrolling by image rows or columns (never past the image's edges)
void Bildhinauf(Bildrec* bild, SInt32 schritt, bool zeichnen);
void Bildhinunter(Bildrec* bild, SInt32 schritt, bool zeichnen);
void Bildlinks(Bildrec* bild, SInt32 schritt, bool zeichnen);
void Bildrechts(Bildrec* bild, SInt32 schritt, bool zeichnen);
// The same for the image of a window (nothing for other windows).
void Hinauf(SInt32 schritt, bool zeichnen, WindowRef window);
void Hinunter(SInt32 schritt, bool zeichnen, WindowRef window);
void Links(SInt32 schritt, bool zeichnen, WindowRef window);
void Rechts(SInt32 schritt, bool zeichnen, WindowRef window);

namespace pv::tools {
// Nearest integer, halves away from zero.
SInt32 Naechste(double wert);
// The part of the selection rectangle that lies in the image; false when
// nothing does.
bool Markierungimbild(const Bildrec* bild, PrvLongRect& teil);
}  // namespace pv::tools

// Image pixel to window point (offsets, zoom, rounding, tool panel height).
void Grafikinbildschirmumrechnen(const Bildrec* bild, SInt32 x, SInt32 y, SInt32& h, SInt32& v);
