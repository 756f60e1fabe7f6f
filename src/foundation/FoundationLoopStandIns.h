// Start-up routines of the application foundation that the main program and
// the main event loop call. The companion-program installers and the
// first-run dialogs have nothing to install on this system yet: they record
// their call (windows/WindowStandIns.h) and change nothing. The foundation's
// own issue replaces them with the real routines of the same names.
// Standardfarbpalettesetzen is the real routine.
#pragma once

#include "platform/MacTypes.h"

// The contextual-menu plug-in check (`flag` 0 at start-up).
void Checkcmi(SInt32 flag);
void Checkautomator();
void Checkcolorpickers();
void Checkservices();
// The first-run dialogs about the companion programs.
void Additionsdialog();
// Fills G_palettearr with the system colour table of depth 8.
void Standardfarbpalettesetzen();
