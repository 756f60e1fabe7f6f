// The slide show's display: redrawing and laying out its window, its tool
// window's file list, and freeing preloaded images. Until they are built
// their routines are stand-ins (SlideshowStandIns.cpp,
// SlideshowEventStandIns.cpp, SlideshowClickStandIns.cpp,
// SlideshowListStandIns.cpp): each records its call in the stand-ins' call
// log; a redraw erases and validates the window's update area.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct Dateinamenrec;
struct Bildrec;

// The show window or its tool window.
void Redrawslideshow(WindowRef window, bool inUpdate);
// Resizing the show window (global point).
void Slideshowgroesseaendern(Point where);
// Lays out the slideshow window after a size change.
void Slideshowrecalculation();
// The file list of the slideshow's tool window: its rectangle in the tool
// window's coordinates and its scroll bar (nil until the tool window has
// one).
void Getslideshowlisterect(Rect& r);
ControlRef Slideshowlistenschieber();
// Frees the preloaded image, colour table and caption of every entry from
// `erster` on and clears those fields; the entries stay.
void Bufferfreigeben(Dateinamenrec* erster);

// Draws the show window from its front buffer.
void Doredrawslideshow();
// Redraws the tool window: its file list, scroll bar and buttons.
void Doredrawtoolwindow();
// Renders one slide from `quelle` into `ziel`; `bildrect` receives where the
// image lies. With `vorbereitet` the result counts as the prepared slide.
void Slideinbufferzeichnen(GWorldPtr quelle, GWorldPtr ziel, Handle text, bool textzeigen, Rect& bildrect,
                           const FSSpec& datei, OSType frametyp, SInt32 tiefe, Bildrec* bild, bool vorbereitet);
// The movie of the slide on screen and the sound played with it.
enum Slideshowfilmbefehl : SInt32 {
    kFilmstarten = 0,
    kFilmanhalten = 1,
    kFilmansende = 2,      // sends the movie to its end
    kTonfreigeben = 3,     // stops and frees the sound of the slide on screen
};
void Slideshowfilmsteuern(Slideshowfilmbefehl befehl);
