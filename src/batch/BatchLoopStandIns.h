// Stand-ins for the batch window routines that the main event loop calls.
// Batch conversion's issue replaces them with the real routines of the same
// names. The per-pass routines only count their calls; reopening the batch
// window records its call (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"

struct Mfrec;

// Gives the batch windows their time (watch folders); none exist yet.
void Mehrfachidle();
// Opens the batch window. It cannot be built yet: the call is recorded and
// `mf` stays nil.
void Mehrfachoeffnen(Mfrec*& mf);
// Adjusts the batch window's buttons to the modifier keys held.
void Adjustcontrolsmehrfach(Mfrec* mf, DialogRef dialog, bool automatic, EventModifiers modifiers);

namespace pv::batch::standins {
SInt32 MehrfachidleCalls();
void ResetLoopCalls();
}  // namespace pv::batch::standins
