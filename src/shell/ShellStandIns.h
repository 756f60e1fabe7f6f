// Stand-ins for application-shell routines not built yet. They do the least
// that is sound; the issue that builds the routine replaces it here under
// the same name.
#pragma once

#include "platform/MacTypes.h"

// (Docopymovefiles, the copy or move of a browser's selection, is built in
// shell/BrowserContextCommands.h.)
