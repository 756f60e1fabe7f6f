// Stand-in for the batch window's redraw, which the update routing calls.
// Batch conversion's issue replaces it with the real routine of the same
// name. It erases and validates the window's update area and records the
// call (windows/WindowStandIns.h).
#pragma once

#include "platform/ui/MacWindows.h"

void Redrawmehrfach(WindowRef window, bool inUpdate);

// Closes the batch window of `dialog`: disposes it and unlinks its record
// (which belongs to whoever made it).
void Mehrfachschliessen(DialogRef dialog);
