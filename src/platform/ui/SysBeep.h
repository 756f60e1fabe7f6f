// The system alert sound: in a window on the desktop the desktop's bell
// rings; beeps are counted as well, so that tests can see that one was given.
#pragma once

void SysBeep(short duration);

namespace pv::ui::detail {
int SysBeepCount();
void ResetSysBeepCount();
}  // namespace pv::ui::detail
