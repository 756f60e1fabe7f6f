// The layout window: one sheet of paper on which images are placed as
// rectangles measured in points. The window shows the whole sheet at a scale
// fixed when it is made (Layoutmassstab window pixels per point), frames the
// printable area in grey and draws every placed image, the first of the list
// at the back.
#pragma once

#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/MacTypes.h"

// Draws the layout window (inside BeginUpdate/EndUpdate with inUpdate);
// nothing for a window that is no layout's.
void Redraw_layout(WindowRef window, bool inUpdate);
// Unlinks the layout of the window from the layout list, frees its placed
// images and its window and activates the new front window.
void Layoutloeschen(WindowRef window);

struct Layoutrec;
struct Bildrec;

// Tracks the grow box (global points) and applies the new size.
void Layoutgroesseaendern(Point where, Layoutrec* layout);

// Sets the window's size, at least 64 and at most the sheet plus the scroll
// bars each way, lays out the scroll bars and keeps the offsets valid.
void Layoutgroessesetzen(Layoutrec* layout, SInt32 width, SInt32 height);

void Layoutcontrolsverschieben(Layoutrec* layout);

// Pulls the scroll offsets back so that the window never shows beyond the sheet.
void Layoutoffsetsueberpruefen(Layoutrec* layout);

// Scroll procedures of the layout's scroll bars: amount in window pixels,
// redraw now, the window.
void Layoutscrollhoch(SInt32 amount, bool redraw, WindowRef window);
void Layoutscrollrunter(SInt32 amount, bool redraw, WindowRef window);
void Layoutscrolllinks(SInt32 amount, bool redraw, WindowRef window);
void Layoutscrollrechts(SInt32 amount, bool redraw, WindowRef window);

// Invalidates a placed image's sheet rectangle (and its caption strip).
void Layoutbildinvalidieren(const Rect& sheetRect, Layoutrec* layout, Handle placed);

// Invalidates every layout window (after the layout settings changed).
void Layout_update();

// Draws the placed images into the current port at the resolution (dots per
// inch) with the page's top-left corner at `origin`: every entry scaled by
// resolution / 72, with its caption when "layout text visible" is on.
void Layout_ausgeben(Layoutrec* layout, SInt32 resolutionX, SInt32 resolutionY, Point origin);

struct FSSpec;

// Makes a layout record and its window for `file` (titled by its name; an
// empty name makes a new, untitled layout) and links it at the end of the
// layout list; `layout` is the record, nil when none was made. The page is
// the default page format (US Letter with quarter-inch margins).
bool Neueslayoutfenster(const FSSpec& file, Layoutrec*& layout, bool visible);

// Frees a layout that is not in the list: its placed images, its window and,
// when Neueslayoutfenster made it, the record; `layout` becomes nil.
void Aktlayoutloeschen(Layoutrec*& layout);

// Frees the layout's placed images (with the image records they own) and the
// dummy head; the record itself stays.
void Layoutfreigeben(Layoutrec* layout);

// Appends a placed image of `bild` in `frame` (page points) at the end of
// the layout's list (the dummy head is made when missing); the placed image
// owns the record. False when no memory is left (the record then stays the
// caller's).
bool Layoutbildanhaengen(Layoutrec* layout, Bildrec* bild, const Rect& frame);

namespace pv::layout {
// A page rectangle (points) on the sheet and in the window.
Rect Blattrect(const Layoutrec* layout, const Rect& page);
Rect Fensterrect(const Layoutrec* layout, const Rect& page);
}  // namespace pv::layout
