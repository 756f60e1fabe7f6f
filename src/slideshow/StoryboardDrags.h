// Dragging cells of a storyboard window: within the window they move, into
// another storyboard they are copied, to other programs they go as files;
// files dropped on a storyboard fill one column downwards from the cell under
// the pointer. The 'stry' flavour carries a cell selection: a 28-byte header
// (0, first column, first row, column count, row count, anchor column,
// anchor row; native byte order), then per row of the selection's bounding
// rectangle ten 86-byte cells (FSSpec 70, type, creator, further
// value, selected flag), zero outside the rectangle.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Drag.h"
#include "platform/ui/Events.h"
#include "slideshow/StoryboardWindow.h"

struct Storyboardrec;

constexpr Size kStoryboardkopf = 28;

// A new block in the 'stry' layout of the selected cells; nil when none is
// selected or memory runs out.
Handle Storyboardgetselectionhdl(Storyboardrec* storyboard);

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
