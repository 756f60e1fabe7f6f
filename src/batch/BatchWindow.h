// The batch window: opening, sizing, redrawing and closing the modeless
// dialog (DLOG 152) from which many files are processed at once. Each window
// owns one Mfrec, linked into the list behind G_anfmfptr.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"

struct Mfrec;

// Opens a new batch window and returns its record (nil when the dialog
// could not be made).
void Mehrfachoeffnen(Mfrec*& mf);

// Draws the batch window (inUpdate: between BeginUpdate and EndUpdate).
void Redrawmehrfach(WindowRef window, bool inUpdate);

// Closes the batch window of `dialog`, keeping its place, size and folders
// in the settings, and frees its record.
void Mehrfachschliessen(DialogRef dialog);

// Tracks the grow box (global point) within 520 x 440 to 2048 x 2048.
void Mehrfachgroesseaendern(Mfrec* mf, Point where);
// Lays the window out at a new size (at least 520 x 424); `flag` non-zero
// invalidates the window instead of drawing it at once.
void Mehrfachfenstergroessesetzen(Mfrec* mf, SInt32 width, SInt32 height, SInt32 flag);

// The rectangle of item 1 to 25 for a window of that size, from the base
// layout (520 x 404) kept in the record.
Rect Mfitemrechteck(const Mfrec* mf, SInt16 item, SInt32 width, SInt32 height);

// Module initialiser (once only).
void Mehrfachutil_init();
