// Stand-in for the short settings dialog until the preferences dialog
// exists: it tells the user that the dialog is not available (message 322)
// and changes no setting. Calls are recorded in the stand-ins' call log
// (windows/WindowStandIns.h).
#pragma once

// The short settings dialog for the most used preferences (browser, open,
// save, memory); also shown for the show-preferences Apple event.
void Standardeinstellungen();
