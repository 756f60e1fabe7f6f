// Stand-ins for shell routines not built yet (see ShellStandIns.h).
#include "shell/ShellStandIns.h"

#include "windows/WindowStandIns.h"

namespace {
pv::shell::standins::Calls g_calls;
}  // namespace

void DoUpdateEventAusfuehren(WindowRef window) {
    ++g_calls.doUpdateEvent;
    if (!window || !IsValidWindowPtr(window)) return;
    BeginUpdate(window);
    EndUpdate(window);
}

void Docopymovefiles(Browserrec* browser, SInt16 art) {
    pv::standins::RecordCall(pv::standins::Call{"Docopymovefiles", nullptr, browser, art, {}, false});
}

namespace pv::shell::standins {
const Calls& CallCounts() { return g_calls; }
void ResetCallCounts() { g_calls = Calls{}; }
}  // namespace pv::shell::standins
