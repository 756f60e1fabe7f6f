// Stand-ins for the redraw routines of the storyboard and slideshow windows,
// which the update routing calls. The slideshow subsystem's issue replaces
// them with the real routines of the same names. Each erases and validates
// the window's update area and records the call (windows/WindowStandIns.h).
#pragma once

#include "platform/ui/MacWindows.h"

void Redrawstoryboard(WindowRef window, bool inUpdate);
// The show window or its tool window.
void Redrawslideshow(WindowRef window, bool inUpdate);

// Closes a storyboard window: disposes it and unlinks its record (which
// belongs to whoever made it).
void Storyboardfensterschliessen(WindowRef window);
// Ends the slide show: closes its window and tool window.
void Slideshowschliessen();
