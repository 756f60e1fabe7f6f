// The batch window: opening, sizing, redrawing and closing the modeless
// dialog from which many files are converted at once (one Mfrec per window).
// Until it is built its routines are stand-ins (BatchLoopStandIns.cpp,
// BatchStandIns.cpp, BatchClickStandIns.cpp, BatchEventStandIns.cpp): no
// batch window opens, and each call is recorded in the stand-ins' call log.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"

struct Mfrec;

// Opens the batch window. It cannot be built yet: the call is recorded and
// `mf` stays nil.
void Mehrfachoeffnen(Mfrec*& mf);

// Redraws the batch window; the stand-in erases and validates the window's
// update area.
void Redrawmehrfach(WindowRef window, bool inUpdate);

// Closes the batch window of `dialog`: disposes it and unlinks its record
// (which belongs to whoever made it).
void Mehrfachschliessen(DialogRef dialog);

// Resizing the batch window (global point).
void Mehrfachgroesseaendern(Mfrec* mf, Point where);
// Lays the window out at a new size (its window event handler).
void Mehrfachfenstergroessesetzen(Mfrec* mf, SInt32 width, SInt32 height, SInt32 flag);
