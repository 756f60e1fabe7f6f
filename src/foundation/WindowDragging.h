// The title-bar path menu and dragging a window. Until they are built their
// routines are stand-ins (WindowDragZoomStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

// Drags the window by its title bar from the global point, inside the
// desktop. `commandKey`: the command key is down (the window is then moved
// without coming to the front, as DragWindow does).
void Fensterdraggen(WindowRef window, Point where, bool commandKey);
