// Dragging from an image window and the film palette. Until they are built
// their routines are stand-ins (PictDragStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

// Starts a drag of the window's selection and returns when it has ended.
// The stand-in records its call and tells the user that dragging the
// selection is not available yet; the image is left as it is.
void Pictdragstarten(WindowRef window, const EventRecord& event);
