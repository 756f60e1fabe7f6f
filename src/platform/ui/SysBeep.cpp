#include "platform/ui/SysBeep.h"

#include <atomic>

namespace {
std::atomic<int> g_beeps{0};
}

void SysBeep(short) { ++g_beeps; }

namespace pv::ui::detail {
int SysBeepCount() { return g_beeps; }
void ResetSysBeepCount() { g_beeps = 0; }
}  // namespace pv::ui::detail
