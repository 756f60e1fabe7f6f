// Stand-in for batch conversion's mapping of file types to save formats,
// which the menu enabling pass asks (File item Revert). The batch
// conversion's own issue replaces it. It records its call
// (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"

// Maps a four-character file type to its save-format code; false when the
// type has no save format. No save formats exist yet: always false, code 0.
bool Formatholen(OSType fileType, SInt32& code);
