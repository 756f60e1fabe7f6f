// The layout window: a page composed of placed images. Until it is built its
// routines are stand-ins (WindowStandIns.cpp): a redraw erases the window's
// update area and validates it, so that no update event repeats forever.
#pragma once

#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/MacTypes.h"

// Draws the layout window (inside BeginUpdate/EndUpdate with inUpdate).
void Redraw_layout(WindowRef window, bool inUpdate);
// Closes a layout window: disposes the window and unlinks its record from
// the layout list; the record belongs to whoever made it.
void Layoutloeschen(WindowRef window);

struct Layoutrec;

// Resizing (global points): follows the mouse with the Window Manager's own
// resize so that the window does get its new size; the content is not laid
// out anew until the windows exist.
void Layoutgroesseaendern(Point where, Layoutrec* layout);

void Layoutgroessesetzen(Layoutrec* layout, SInt32 width, SInt32 height);

void Layoutcontrolsverschieben(Layoutrec* layout);

void Layoutoffsetsueberpruefen(Layoutrec* layout);
