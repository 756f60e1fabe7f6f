// The selection of browser entries and the active pane (BrowserSelection.cpp).
// The selection is the Markiert flag of each entry; an index is the 0-based
// position in the entry list. Every routine draws a cell's selection frame
// exactly when its entry's state changes and the cell is visible.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "records/BrowserRecords.h"  // Browserrec, Browserkontextzustand, Browsereintraginfo

void Browserkontextzustandholen(Browserrec* browser, Browserkontextzustand& zustand);

// Entry n (from 0) of the list in list order; false past the end.
bool Browsereintragholen(Browserrec* browser, SInt32 n, Browsereintraginfo& info);
// What the context menu and the drags are told of one entry.
Browsereintraginfo Browsereintraginfoaus(const Browserdateirec& entry);

// Clears the entry's selected flag.
void Browsereintragabwaehlen(Browserrec* browser, SInt32 n);

// The entry under the local point, selected as the only one when it was not
// selected; false on empty space.
bool Browseritemggfmarkieren(Browserrec* browser, Point lokal);

void Browserallemarkieren(Browserrec* browser);

void Browserauswahlinvertieren(Browserrec* browser);

void Browseralledeselektieren(Browserrec* browser, bool neuzeichnen);

bool Browserselektionvorhanden(Browserrec* browser);

// Moves the selection like an arrow key: dx -1/+1 a column, dy -1/+1 a row,
// schritt a number of entries; erweitern (non-zero) extends the selection.
void Browsermoveselection(Browserrec* browser, SInt32 dx, SInt32 dy, SInt32 schritt, SInt32 erweitern);

// Counts the selected entries into count; returns the index of the first
// selected entry (the number of entries when none is selected).
SInt32 Browsergetselectcount(Browserrec* browser, SInt32& count);

// True when the browser shows at least one entry.
bool Browserhateintraege(Browserrec* browser);

// True when the volume of the browser's folder is locked.
bool Browservolumegesperrt(Browserrec* browser);

// Selects entry `index` (the others first deselected with `abwaehlen`) and
// scrolls it fully into view; with `auffrischen` the big preview, its text
// strip and the tool bar symbols are redrawn.
void Browsermarkierenundanspringen(Browserrec* browser, SInt32 index, bool abwaehlen, bool auffrischen);

// The entry under a point of the thumbnail area (window coordinates): an
// index of 0 or less gives the first entry, one past the end nil.
Browserdateirec* Browserdateiuntermaus(Point lokal, Browserrec* browser);

// The first selected entry and its index; nil and the number of entries
// when none is selected.
Browserdateirec* Browsergetfirstselected(Browserrec* browser, SInt32& index);

// Makes pane 0 (thumbnail area), 1 (drop list) or 2 (folder tree list) the
// one that receives keys and flashes a frame about it (held 30 ticks with
// `pause`). Nothing happens when the pane is already active.
void Setactivecontext(Browserrec* browser, SInt32 pane, bool pause);

// Frees the big preview's images and redraws the big preview and its text
// strip, so that they show the selection.
void Browserbigpreviewverwerfen(Browserrec* browser);

// Whether entry `index` lies in the visible rows, and its cell.
bool Browserzellesichtbar(const Browserrec* browser, SInt32 index, SInt32& column, SInt32& row);

// The row the thumbnail grid can show first at most (the scroll bar's
// maximum): ceil(max(0, entries - columns x rows) / columns).
SInt32 Browserletzteerstezeile(const Browserrec* browser);
