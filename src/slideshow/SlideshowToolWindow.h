// The slide show's tool window, clicks and zoom. Until they are built their
// routines are stand-ins (SlideshowClickStandIns.cpp,
// SlideshowEventStandIns.cpp): each records its call in the stand-ins' call
// log.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"

// Clicks into the show window and its tool window (local points).
void Klickinslideshow(Point where, const EventRecord& event);
void Klickintoolwindow(Point where, const EventRecord& event);
// Opens the slide show's tool window beside the show (stand-in: records
// the call and opens nothing).
void Slideshowtoolwindowoeffnen();
// Closes the slide show's tool window (disposes it and clears its field).
void Slideshowtoolwindowschliessen();
// Zooms the shown slide (outwards with `raus`) around the window point.
void Slideshowzoom(bool raus, Point where, bool zeichnen);
// Draws the tool window's file list.
void Dodrawliste();
