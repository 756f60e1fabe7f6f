// Helpers the image window and its tools share: the window rectangle of an
// image rectangle or of the current animation frame, the visible part and
// the usable content size, clipping to the image area, the minimum window
// size, the place of the info fields in the classic bottom bar, the area
// around the image (plain or with tiled copies of the image), and the grey
// exclusive-or frames of slices and other inactive rectangles.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// An image rectangle (image pixels) to the window: less the scroll offsets,
// times the zoom (rounded), plus the content origin.
void Zielrechteckfuerbildfenster(const Bildrec* bild, Rect& rect);
// The window rectangle of the current frame of an image whose frames work
// like GIF frames; the empty rectangle otherwise.
void Gifframeberechnen(const Bildrec* bild, Rect& rect);
// Shrinks a window rectangle to the zoomed image's size.
void Bildfenstersichtbarrect(const Bildrec* bild, Rect& rect);
// The image window's content less the scroll bars, limited to the zoomed
// image.
void Fensterinhaltbreitehoehe(const Bildrec* bild, SInt32& breite, SInt32& hoehe);
// Clips the current port to the image area (less the footer and the scroll
// bars) or to the whole window.
void Bildclippen(const Bildrec* bild, bool nurbild);
// A new image window's rectangle raised to the minimum size (476 or 276
// wide with or without details, at least 196 high); nothing with `behalten`.
void Bildfensterrecttesten(Rect& rect, bool behalten);
// The left edge of the info fields in the classic bottom bar.
SInt32 Bildbottominfobreitebestimmen(const Bildrec* bild);
// Paints the window rectangle outside the image rectangle in "picture color
// frame", with "display tiled" also copies of the image around it.
void Evtlgraufuellen(Bildrec* bild, Rect fenster, Rect bildrect);
// A grey dotted frame in exclusive-or (drawn twice it is gone), with 5 x 5
// handles inside its corners and, with `kanten`, at the middles of its edges.
void Frameinaktbildzeichnen(Rect rect, bool ecken, bool kanten);
// The frames of all slices of the image, with their corner handles.
void Sliceframeszeichnen(Bildrec* bild);
