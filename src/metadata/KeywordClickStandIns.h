// Stand-ins for the keyword palette's mouse routines that the mouse-down
// dispatch calls. The metadata issue replaces them with the real routines of
// the same names. Each records its call (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

// A click into the keyword palette (local point).
void Klickinkeywordwindow(Point where, WindowRef window, const EventRecord& event);
// Resizing the keyword palette (global point).
void Keywordwindowaendern(Point where);
// Shows or hides the keyword palette. It cannot be made yet, so an open
// palette is hidden (its window disposed, the record cleared) and a closed
// one stays closed.
void Keywordwindowshowhide();
