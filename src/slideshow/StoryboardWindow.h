// Storyboard windows and their grid: redrawing, sizing, scrolling, their
// controls and closing. Until they are built their routines are stand-ins
// (SlideshowStandIns.cpp, SlideshowEventStandIns.cpp,
// SlideshowClickStandIns.cpp): each records its call in the stand-ins' call
// log (`number` carries the first numeric argument); a redraw erases and
// validates the window's update area.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Storyboardrec;

void Redrawstoryboard(WindowRef window, bool inUpdate);
// Closes a storyboard window: disposes it and unlinks its record (which
// belongs to whoever made it).
void Storyboardfensterschliessen(WindowRef window);
// Resizing (global point).
void Storyboardgroesseaendern(Storyboardrec* storyboard, Point where);
void Storyboardfenstergroessesetzen(Storyboardrec* storyboard, SInt32 width, SInt32 height);
void Storyboardcontrolsverschieben(Storyboardrec* storyboard);
void Storyboardcontrolszeichnen(Storyboardrec* storyboard, bool aktiv);
void Storyboardscrollen(Storyboardrec* storyboard, SInt32 delta);
