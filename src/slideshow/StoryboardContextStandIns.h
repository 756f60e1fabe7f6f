// Stand-ins for the storyboard services that the storyboard window's
// contextual menu calls and that are not built yet. Commands record their
// call and tell the user that the command is not available
// (foundation/NotAvailable.h); queries record their call and answer that
// the storyboard is empty.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Storyboardrec;

// For one column: first and last used row and the number of used cells
// (the stand-in: -1, -1, 0).
void Storyboardgetcolumncounters(Storyboardrec* storyboard, SInt32 spalte, SInt32& erste, SInt32& letzte,
                                 SInt32& anzahl);
// The cell under the local point: row, column and whether it holds a
// document; false outside the grid (the stand-in: false, row -1).
bool Storyboardzelleuntermausholen(Storyboardrec* storyboard, Point lokal, SInt32& zeile, SInt32& spalte,
                                   bool& gefuellt);
bool Storyboardselectionavailable(Storyboardrec* storyboard);
void Storyboardslideshow(Storyboardrec* storyboard);
void Storyboardsave(Storyboardrec* storyboard, SInt16 art);
void Storyboardinsertrow(Storyboardrec* storyboard, SInt32 zeile);
void Storyboarddeleterow(Storyboardrec* storyboard, SInt32 zeile);
void Storyboardinvers(Storyboardrec* storyboard);
void Storyboarddokumenteinfuegen(Storyboardrec* storyboard, Point lokal);
