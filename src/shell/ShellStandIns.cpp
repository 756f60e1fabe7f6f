// Stand-ins for shell routines not built yet (see ShellStandIns.h).
#include "shell/ShellStandIns.h"

#include "shell/MenuBar.h"

namespace {
pv::shell::standins::Calls g_calls;
}  // namespace

void Hidefontmenu() {
    ++g_calls.hidefontmenu;
    pv::shell::HideFontMenu();
}

namespace pv::shell::standins {
const Calls& CallCounts() { return g_calls; }
void ResetCallCounts() { g_calls = Calls{}; }
}  // namespace pv::shell::standins
