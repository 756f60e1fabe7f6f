// The slide show's display. Everything the show puts on screen goes through
// its two 32-bit buffers of the display area's size: the front buffer holds
// what the window shows, the back buffer receives the next slide. A slide's
// own pixels (the preloaded image of its list entry) are always rendered into
// a buffer first, scaled once, so redraws and transitions copy whole
// buffers.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct Dateinamenrec;
struct Bildrec;

// Renders one slide into `ziel`: background, the image scaled by the
// settings' mode (0 shrink to fit, 1 fit, 2 power-of-two fit, 3 percentage
// then shrink to fit, 4 fill, 5 fill cropped, 6 as 5 for landscape and 0 for
// portrait images), aligned, optionally tiled, and the slide text under it.
// `bildrect` receives the destination; with `merken` the result is recorded
// as the prepared slide.
void Slideinbufferzeichnen(GWorldPtr quelle, GWorldPtr ziel, Handle text, bool textzeigen, Rect& bildrect,
                           const FSSpec& datei, OSType frametyp, SInt32 tiefe, Bildrec* bild, bool merken);
// The destination of a w x h image in `bereich` for the scaling mode; the
// source rectangle (cut for modes 5 and 6) goes into `quelle`.
Rect Slidezielberechnen(SInt32 w, SInt32 h, const Rect& bereich, SInt32 art, SInt32 prozent, Rect& quelle);
// Shows the prepared slide (the back buffer) with the transition.
void Slideanzeigen();
// Draws the show window from the front buffer.
void Doredrawslideshow();
// Paints a whole buffer in the background colour.
void Slideshowschwaerzen(GWorldPtr puffer);
// Draws the elapsed-time text in the display area's top-right corner.
void Slideshowzeitzeichnen();
// The preloaded image and colour table of the slide on screen (nil without).
void Getaktbufferedimage(GWorldPtr& bild, CTabHandle& farbtabelle);
// The slide text of an image as the settings ask for it (nil without image).
void Slideshowcommenthdlerzeugen(Handle& text, Bildrec* bild);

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
// Scroll the tool window's list by `zeilen` lines up or down (not above the
// first line, not below the last nine); with `zeichnen` the list is drawn
// and the window flushed.
void Slideshowlistehoch(SInt32 zeilen, bool zeichnen, WindowRef fenster);
void Slideshowlisterunter(SInt32 zeilen, bool zeichnen, WindowRef fenster);
// Redraws the tool window's list, controls and buttons.
void Doredrawtoolwindow();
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
