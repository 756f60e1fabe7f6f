// Editing a storyboard: clicks select cells (shift extends to a block,
// command adds single cells), a drag from a cell's corner fills a rectangle
// with copies of that cell, a drag from a selected cell carries the
// selection (StoryboardDrags.h); command-F2 to command-F10 repeat each
// selected cell two to ten times; the contextual menu inserts a document,
// inserts and deletes rows and reverses the selected cells. Every change of
// a cell goes through Storyboardsetcell.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"

struct Storyboardrec;

// A mouse-down in the window's content or scroll bars (local point).
void Klickinstoryboard(Storyboardrec* storyboard, Point where, WindowRef window, const EventRecord& event);
// A key while the storyboard is in front: command-F2 .. command-F10 repeat
// the selected cells; anything else is ignored.
void Tasteinstoryboard(Storyboardrec* storyboard, SInt16 tastencode, unsigned char zeichen, const EventRecord& event);
// Command-F2 .. F10 without the event: every selected cell n times in a row.
void Storyboardwiederholen(Storyboardrec* storyboard, SInt32 n);

// True when some column holds at least two selected cells.
bool Storyboardselectionavailable(Storyboardrec* storyboard);
// An empty row before the given one (nothing at or beyond the last row).
void Storyboardinsertrow(Storyboardrec* storyboard, SInt32 zeile);
// The rows below move up and the last row becomes empty (nothing at or
// beyond the last row).
void Storyboarddeleterow(Storyboardrec* storyboard, SInt32 zeile);
// Reverses the order of the selected cells in each column.
void Storyboardinvers(Storyboardrec* storyboard);
// Asks for a file and puts it into the cell under the point.
void Storyboarddokumenteinfuegen(Storyboardrec* storyboard, Point lokal);
// Deselects every cell (inverting each back).
void Storyboardauswahlaufheben(Storyboardrec* storyboard);
// The fill drag from the corner of that cell: follows the mouse, then fills.
void Storyboardfuellen(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile);
// The fill itself: every cell of the rectangle from the start cell to the
// end cell (right and down only), except the start cell, gets a copy of it.
void Storyboardfuellenbis(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile, SInt32 bisspalte, SInt32 biszeile);
