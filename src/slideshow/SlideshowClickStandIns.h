// Stand-ins for the storyboard's and the slide show's mouse routines that
// the mouse-down dispatch calls. The slideshow issue replaces them with the
// real routines of the same names. Each records its call
// (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Storyboardrec;

// Clicks (local points).
void Klickinstoryboard(Storyboardrec* storyboard, Point where, WindowRef window, const EventRecord& event);
void Klickinslideshow(Point where, const EventRecord& event);
void Klickintoolwindow(Point where, const EventRecord& event);
// Resizing (global points).
void Storyboardgroesseaendern(Storyboardrec* storyboard, Point where);
void Slideshowgroesseaendern(Point where);
// Closes the slide show's tool window (disposes it and clears its field).
void Slideshowtoolwindowschliessen();
