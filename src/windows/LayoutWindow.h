// The layout window: a page composed of placed images. Until it is built its
// routines are stand-ins (WindowStandIns.cpp): a redraw erases the window's
// update area and validates it, so that no update event repeats forever.
#pragma once

#include "platform/ui/MacWindows.h"

// Draws the layout window (inside BeginUpdate/EndUpdate with inUpdate).
void Redraw_layout(WindowRef window, bool inUpdate);
// Closes a layout window: disposes the window and unlinks its record from
// the layout list; the record belongs to whoever made it.
void Layoutloeschen(WindowRef window);
