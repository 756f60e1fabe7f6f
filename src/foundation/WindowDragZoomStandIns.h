// Dragging a window of any kind, done simply with the Window Manager's own
// call until the document windows lay themselves out: the foundation's full
// routine of the same name replaces it (palettes that follow their image
// window, the folder-path popup of layouts and browsers). It records its
// call (windows/WindowStandIns.h). The zoom box lives in ZoomBox.h.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

// Drags the window by its title bar from the global point, inside the
// desktop. `commandKey`: the command key is down (the window is then moved
// without coming to the front, as DragWindow does).
void Fensterdraggen(WindowRef window, Point where, bool commandKey);
#include "foundation/ZoomBox.h"  // HandleZoom
