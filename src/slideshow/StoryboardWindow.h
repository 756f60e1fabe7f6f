// Storyboard windows and their grid: redrawing, sizing, scrolling, their
// controls and closing. Until they are built their routines are stand-ins
// (SlideshowStandIns.cpp, SlideshowEventStandIns.cpp,
// SlideshowClickStandIns.cpp): each records its call in the stand-ins' call
// log (`number` carries the first numeric argument); a redraw erases and
// validates the window's update area.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"

struct Storyboardrec;

void Redrawstoryboard(WindowRef window, bool inUpdate);
// Closes a storyboard window: disposes it and unlinks its record (which
// belongs to whoever made it).
void Storyboardfensterschliessen(WindowRef window);
// Resizing (global point).
void Storyboardgroesseaendern(Storyboardrec* storyboard, Point where);
void Storyboardfenstergroessesetzen(Storyboardrec* storyboard, SInt32 width, SInt32 height);
void Storyboardcontrolsverschieben(Storyboardrec* storyboard);
void Storyboardcontrolszeichnen(Storyboardrec* storyboard, bool aktiv);
void Storyboardscrollen(Storyboardrec* storyboard, SInt32 delta);

// For one column: first and last used row and the number of used cells
// (the stand-in: -1, -1, 0).
void Storyboardgetcolumncounters(Storyboardrec* storyboard, SInt32 spalte, SInt32& erste, SInt32& letzte,
                                 SInt32& anzahl);

// The cell under the local point: row, column and whether it holds a
// document; false outside the grid (the stand-in: false, row -1).
bool Storyboardzelleuntermausholen(Storyboardrec* storyboard, Point lokal, SInt32& zeile, SInt32& spalte,
                                   bool& gefuellt);
