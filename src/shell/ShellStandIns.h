// Stand-ins for application-shell routines that the foundation calls before
// the shell itself is built. They do the least that is sound (nothing, or a
// count that tests can read); the shell's own issue replaces them with the
// real routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

// Removes the font menu from the menu bar while a modal dialog runs (through
// the menu bar's own routine); counted for the tests.
void Hidefontmenu();

namespace pv::shell::standins {
// How often each stand-in ran since the last reset (tests).
struct Calls {
    SInt32 hidefontmenu = 0;
};
const Calls& CallCounts();
void ResetCallCounts();
}  // namespace pv::shell::standins
