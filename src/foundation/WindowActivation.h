// Activation and deactivation of a window of any kind.
#pragma once

#include "platform/ui/MacWindows.h"

// Selects the window and draws it active (its palettes follow once the image
// windows show them).
void Fensteraktivieren(WindowRef window);
// Draws the window inactive.
void Fensterdeaktivieren(WindowRef window);
