// The short settings dialog for the most used preferences (browser, open,
// save, memory); also shown for the show-preferences Apple event. Until it
// is built the routine is a stand-in (PrefsDialogStandIns.cpp): it records
// its call, tells the user that the dialog is not available (message 322)
// and changes no setting.
#pragma once

void Standardeinstellungen();
