// The page parameter dialogs of the file-list and layout windows. Until they
// are built their routines are stand-ins (FoundationMenuStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

// The page settings dialogs of the file-list window and of layouts: record
// their call and tell the user that the command is not available.
void Dateilisteparameter();

void Layoutparameter();
