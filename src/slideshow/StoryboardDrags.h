// Dragging cells of a storyboard window: within the window they move, into
// another storyboard they are copied, to other programs they go as files;
// files dropped on a storyboard fill one column downwards from the cell under
// the pointer. The 'stry' flavour carries a cell selection: a 28-byte header
// (0, first column, first row, column count, row count, anchor column,
// anchor row; native byte order), then per row of the selection's bounding
// rectangle ten 86-byte cells (file specification 70, type, creator, further
// value, selected flag), zero outside the rectangle.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Drag.h"
#include "platform/ui/Events.h"

struct Storyboardrec;

constexpr SInt32 kStoryboardspalten = 10;
constexpr SInt32 kStoryboardzeilen = 16000;
constexpr Size kStoryboardzellgroesse = 86;
constexpr Size kStoryboardkopf = 28;

// A new block in the 'stry' layout of the selected cells; nil when none is
// selected or memory runs out.
Handle Storyboardgetselectionhdl(Storyboardrec* storyboard);
// Stores a cell (its further value stays); a column outside 0 to 9 or a row
// outside 0 to 15,999 is ignored. Grows the grid by whole rows, redraws the
// cell and marks the storyboard changed.
OSErr Storyboardsetcell(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile, const FSSpec& spec, OSType typ,
                        OSType creator, bool ausgewaehlt);
// The cell's rectangle in window coordinates.
void Storyboardzellerect(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile, Rect& r);
SInt32 Getstoryboardcellheight(Storyboardrec* storyboard);
// Width of the row-label column (the text "xxxxx" in the window's font).
SInt32 Storyboardbeschriftungsbreite(Storyboardrec* storyboard);

// Starts a drag of the selected cells (the click handling stored the anchor
// cell); returns when it has ended.
void Storyboarddragstarten(Storyboardrec* storyboard, const EventRecord& event);
OSErr Storyboarddragdatenhinzufuegen(Storyboardrec* storyboard, DragRef drag, DragItemRef& item);
OSErr Storyboarddragregionerzeugen(Storyboardrec* storyboard, RgnHandle& region, DragItemRef item, DragRef drag);

// The storyboard window's handlers, with the storyboard as refcon; both
// answer 0. Installed when the window is made, removed when it closes.
OSErr Storyboardtrackingroutine(DragTrackingMessage message, WindowRef window, void* storyboard, DragRef drag);
OSErr Storyboardreceiveroutine(WindowRef window, void* storyboard, DragRef drag);
OSErr Storyboardsenddataproc(FlavorType type, void* refcon, DragItemRef item, DragRef drag);
void Storyboarddragroutineninstallieren(Storyboardrec* storyboard);
void Storyboarddragroutinenentfernen(Storyboardrec* storyboard);
