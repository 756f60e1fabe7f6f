// Stand-in for opening a storyboard file, which the open routine calls for
// files of type 'STRY' and the storyboard load code. The storyboard issue
// replaces it with the routine of the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Opens a storyboard file as a storyboard window; true on success. Not
// written yet: records the call (windows/WindowStandIns.h) and returns false.
Boolean Storyboardladen(const FSSpec& datei, SInt32 modus, bool& abgebrochen);
