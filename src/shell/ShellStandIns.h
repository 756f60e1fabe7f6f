// Stand-ins for application-shell routines that the foundation calls before
// the shell itself is built. They do the least that is sound (nothing, or a
// count that tests can read); the shell's own issue replaces them with the
// real routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

// Redraws a layout, image, file-list or clipboard window for an update event
// (other windows are left alone). Until those windows exist the update area
// is only accepted (validated), so that the event is not sent again.
void DoUpdateEventAusfuehren(WindowRef window);

struct Browserrec;
// Copies (1) or moves the browser's selected files to a chosen folder; not
// built yet: records its call in the shared stand-in log and does nothing.
void Docopymovefiles(Browserrec* browser, SInt16 art);

namespace pv::shell::standins {
// How often each stand-in ran since the last reset (tests).
struct Calls {
    SInt32 doUpdateEvent = 0;
};
const Calls& CallCounts();
void ResetCallCounts();
}  // namespace pv::shell::standins
