// The list of script files found in the Scripts support folders, which the
// Scripts menu runs. No script list is read yet (the support folders' own
// issue builds it): no script is found. The issue that builds the list
// replaces the routine here under its name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Script `index` (0 is the first) of the list: its file and stored file
// type. False when there is no such script.
bool Scripteintragholen(SInt32 index, FSSpec& file, OSType& type);
