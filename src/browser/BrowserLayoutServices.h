// Layout services of the browser windows: the arithmetic of the panes, the
// grid and the window size, and the routines that resize the window and move
// its controls (BrowserLayoutServices.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;

// Resizing the browser window and its preview or IPTC window (global point).
void Browsergroesseaendern(Browserrec* browser, Point where);

void Browsersubgroesseaendern(Browserrec* browser, Point where);

void Browserpreviewscrollverschieben(Browserrec* browser);

// Fits a requested browser window size to whole columns, the minimum sizes
// and the desktop; may change the preview pane's width.
void Browserverifywidthheight(Browserrec* browser, SInt32& width, SInt32& height);

void Browserfenstergroessesetzen(Browserrec* browser, SInt32 width, SInt32 height);

void Browserneuberechnung(Browserrec* browser);

// The divider width: 11 pixels with "browser visible dividers", else 0.
SInt32 Browsermoveoff();
// Recomputes the grid's columns and visible rows from the window's size.
void Browseroffsetsueberpruefen(Browserrec* browser);
// Nothing to do: the preview window's resize handling calls it.
void Browsercheckpreviewscrollsize();

namespace pv::browser {

// Where a browser window's scroll bars go for the current pane sizes, in
// the window's content rectangle (rectangles left, top, right, bottom):
// the thumbnail bar, the folder list's vertical and horizontal bars, the
// favourites bar, the square left of the grid that is redrawn, the strip
// bar under the big preview (from the strip rectangle) and the drop area's
// bar (from the drop rectangle). Empty rectangles for bars not placed.
struct Scrollbalkenlage {
    Rect thumbs{}, liste{}, listeh{}, favoriten{}, ecke{}, streifen{}, drop{};
};
Scrollbalkenlage Scrollbalkenberechnen(const Browserrec& browser, const Rect& content, const Rect& strip,
                                       bool favouritesBar, bool stripBar, bool dropBar);

// The columns and visible rows of a content size (both at least 1): a
// partial row counts from 2 pixels on.
void Rasterberechnen(Browserrec& browser, SInt32 width, SInt32 height);

// Fits a requested window size to whole columns, the minimum sizes and the
// desktop (its bounds given); may change the preview pane's width.
void Groesseeinpassen(Browserrec& browser, SInt32& width, SInt32& height, const Rect& desktop);

// The thumbnail counts stored as "browser thumb x count" and "browser thumb
// y count" for a requested size.
void Thumbanzahlen(const Browserrec& browser, SInt32 width, SInt32 height, SInt32& across, SInt32& down);

// The separate preview window's size limits.
inline constexpr SInt32 kPreviewfenstermin = 200, kPreviewfenstermax = 4096;

}  // namespace pv::browser

// Moves and sizes every scroll bar of the window for the current panes.
void Browsercontrolsverschieben(Browserrec* browser);
