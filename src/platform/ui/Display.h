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
// Closes the display window (nothing when none is open); dialogs and file
// dialogs answer at once again.
void Close();
// Shows the screen as it is now and takes the host's pending input into the
// event queue. The event calls do this themselves while they run; this is for
// code that draws outside them.
void Show();

}  // namespace pv::ui::display
