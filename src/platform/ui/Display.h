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

// Dims what the display window shows, for the display fades: 255 shows the
// screen as it is, 0 solid black. The level holds for `holdMs` milliseconds
// and then returns to 255 by itself, so a fade that is never ended cannot
// leave the screen dark. Shown at once when the window is open and this is
// the thread that opened it; headless the level is only kept.
void SetBrightness(int level, int holdMs);
// The level in force now (255 once its time is over).
int Brightness();

// Holds the desktop's screen saver and display sleep off (a slide show on
// screen) until AllowScreenSaver. Nothing headless.
void HoldScreenSaverOff();
void AllowScreenSaver();
// True while the hold is in force.
bool ScreenSaverHeldOff();

}  // namespace pv::ui::display
