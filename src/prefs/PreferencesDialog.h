// The preferences dialog. Until it is built the routine is a stand-in
// (PreferencesDialogStandIns.cpp): it records its call, tells the user that
// the preferences are not available yet and changes no setting.
#pragma once

#include "platform/MacTypes.h"

// Opens the preferences dialog at page `seite` (`art` 1: opened from another
// dialog). The call is recorded with the page as its number.
void Voreinstellungen(SInt16 seite, SInt16 art);
