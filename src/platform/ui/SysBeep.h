// The system alert sound. The window server has no sound output: beeps are
// counted, so that tests can see that one was given.
#pragma once

void SysBeep(short duration);

namespace pv::ui::detail {
int SysBeepCount();
void ResetSysBeepCount();
}  // namespace pv::ui::detail
