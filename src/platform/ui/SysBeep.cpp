#include "platform/ui/SysBeep.h"

#include <atomic>

#include "platform/ui/detail/DisplayHook.h"

namespace {
std::atomic<int> g_beeps{0};
}

// Counted always; in a window on the desktop (on the thread that shows it)
// the desktop's bell rings too.
void SysBeep(short) {
    ++g_beeps;
    if (const pv::ui::detail::DisplayBackEnd* display = pv::ui::detail::DisplayHere(); display && display->bell)
        display->bell();
}

namespace pv::ui::detail {
int SysBeepCount() { return g_beeps; }
void ResetSysBeepCount() { g_beeps = 0; }
}  // namespace pv::ui::detail
