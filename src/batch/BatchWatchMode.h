// Watch mode and the key shortcuts of the batch window. While a window
// watches, the idle routine converts one file of its source folder per pass
// into the target folder.
#pragma once

#include "platform/MacTypes.h"

struct Mfrec;

// Gives the batch windows their time (called on every idle pass).
void Mehrfachidle();
// A command key for the front batch window (Command-D the Desktop,
// Command-Shift-H the home folder); true when it was taken.
bool Mfshortcutauswerten(Mfrec* mf, bool shift, bool apfel, unsigned char zeichen);
// Starts watch mode on the window after the checks of the Start button;
// false when it did not start.
bool Ueberwachungstarten(Mfrec* mf);
// Watch mode again at start-up: with deletion on the user is asked again
// (alert 516); false (and "batch automode was active" 0) when declined.
bool Ueberwachungfortsetzen(Mfrec* mf);
// One watch step (exposed for the headless tests).
void Ueberwachungsschritt(Mfrec* mf);
