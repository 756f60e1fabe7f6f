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
struct Bildrec;

// Resizing (global points): follows the mouse with the Window Manager's own
// resize so that the window does get its new size; the content is not laid
// out anew until the windows exist.
void Layoutgroesseaendern(Point where, Layoutrec* layout);

void Layoutgroessesetzen(Layoutrec* layout, SInt32 width, SInt32 height);

void Layoutcontrolsverschieben(Layoutrec* layout);

void Layoutoffsetsueberpruefen(Layoutrec* layout);

struct FSSpec;

// Makes a layout window record and its window for `file` (titled by its
// name) and links it at the end of the layout list; `layout` is the record,
// nil when the window cannot be made. Until the layout window is built this
// is a stand-in (LayoutWindowStandIns.cpp): a plain document window that
// shows nothing of the page.
bool Neueslayoutfenster(const FSSpec& file, Layoutrec*& layout, bool visible);

// Frees the layout's placed images with their image records and the dummy
// head; a record that Neueslayoutfenster made is freed too (after it was
// unlinked and its window disposed by Layoutloeschen).
void Layoutfreigeben(Layoutrec* layout);

// Appends a placed image of `bild` in `frame` at the end of the layout's list
// (the dummy head is made when missing); the placed image owns the record.
// False when no memory is left (the record then stays the caller's).
bool Layoutbildanhaengen(Layoutrec* layout, Bildrec* bild, const Rect& frame);
