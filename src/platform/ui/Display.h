// The display back end: shows the window server's screen in a real window on
// the desktop and turns its mouse, wheel and keyboard input into toolbox
// events. Without it the window server runs headless.
#pragma once

namespace pv::ui::display {

// Opens the display window when a desktop display is reachable; false (and
// the server stays headless) otherwise. Also makes dialogs and file dialogs
// wait for real input.
bool Open();
// True while the display window is open.
bool IsOpen();
// Closes the display window (nothing when none is open).
void Close();

}  // namespace pv::ui::display
