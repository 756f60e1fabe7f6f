// The batch window's reaction to clicks and keys. Until it is built its
// routines are stand-ins (BatchClickStandIns.cpp, BatchLoopStandIns.cpp):
// a click is recorded in the stand-ins' call log, adjusting the controls
// does nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Mfrec;

// A click into the batch window (local point).
void Klickinmehrfach(Mfrec* mf, Point where, WindowRef window, const EventRecord& event);
// Adjusts the batch window's buttons to the modifier keys held.
void Adjustcontrolsmehrfach(Mfrec* mf, DialogRef dialog, bool automatic, EventModifiers modifiers);
