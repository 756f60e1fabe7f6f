// Stand-in for dragging an image window's selection out as picture data,
// which the selection tools call before the document windows' drag support
// exists. The document windows' own issue replaces it with the real routine
// of the same name.
#pragma once

#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

// Starts a drag of the window's selection and returns when it has ended.
// The stand-in records its call and tells the user that dragging the
// selection is not available yet; the image is left as it is.
void Pictdragstarten(WindowRef window, const EventRecord& event);
