// The bottom bar of an image window: its zoom, its page (multi-page files),
// the frame number of an animation, an information area and small buttons
// (zoom out, zoom in, image info, colour-matched display, rulers and three
// frame buttons). Two layouts: the classic one shares the 15-pixel row of
// the horizontal scroll bar; the footer (Fussleistevorhanden) is a bar
// 32 pixels high below it.
//
// The controls are made with the window; this module places them whenever
// the window's size changes, and draws the boxes and texts around them.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Moves and sizes the scroll bars and the bar's controls for the window's
// current size (each control hidden, moved and shown again, when present).
// For a movie document it also sets the movie box Filmrechteck.
void Bildcontrolsverschieben(Bildrec* bild);

// A grey box: the rectangle framed in grey 119, its inside painted white;
// the pen is left black.
void Grauenleerenkastenausgeben(const Rect& rect);

// The image window's routine (below, in pv::windows) under its global name,
// as the window code calls it.
void Bildbuttonszeichnen(Bildrec* bild);

namespace pv::windows {

// Draws the bottom bar in the window's port (nothing for a movie document),
// then the tool panel when it is shown. The footer stores its boxes in
// Zoomfeldrect, Seitenfeldrect, Bildnummerfeldrect and Infofeldrect.
void Bildbuttonszeichnen(Bildrec* bild);

// The zoom text: the percentage and "%" for a proportional zoom, else
// program string 521.
void Zoomtextholen(const Bildrec* bild, Str255& text);
// The page text "page/pages" (page from 1).
void Seitentextholen(const Bildrec* bild, Str255& text);

}  // namespace pv::windows
