// Stand-ins for the storyboard and slideshow routines that the window event,
// wheel and activation handlers and the zoom box call. The slideshow's own
// issue replaces each with the real routine of the same name. Each records
// its call in the shared stand-in log (windows/WindowStandIns.h); `number`
// carries the first numeric argument.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct Storyboardrec;

void Storyboardfenstergroessesetzen(Storyboardrec* storyboard, SInt32 width, SInt32 height);
void Storyboardcontrolsverschieben(Storyboardrec* storyboard);
void Storyboardcontrolszeichnen(Storyboardrec* storyboard, bool aktiv);
void Storyboardscrollen(Storyboardrec* storyboard, SInt32 delta);
// Lays out the slideshow window after a size change.
void Slideshowrecalculation();
// Zooms the shown slide (outwards with `raus`) around the window point.
void Slideshowzoom(bool raus, Point where, bool zeichnen);
// The file list of the slideshow's tool window: its rectangle in the tool
// window's coordinates, its scroll bar (nil until the tool window has one)
// and its redraw.
void Getslideshowlisterect(Rect& r);
ControlRef Slideshowlistenschieber();
void Dodrawliste();
// The slideshow setting that hides the menu bar while a show is on screen.
bool Slideshowmenuebalkenverstecken();
