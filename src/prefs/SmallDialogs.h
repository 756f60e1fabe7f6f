// Small value dialogs and window helpers. Until they are built their routines
// are stand-ins (BrowserContextCommandStandIns.cpp, EditWindowStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

// Marks the content of every image window for redrawing.
void Invalallwindows();

// Redraws every browser after a change of the settings.
void Updateallbrowsers();
