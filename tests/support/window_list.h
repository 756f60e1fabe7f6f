// The Window menu's window list (G_utilfensterhdl), which a start of the
// program makes and its shutdown frees (shell/Startup.h). A run that ends
// without the shutdown (the command line's) leaves it made; where it is
// made, the Window menu counts the windows and enables its commands as in a
// started program.
#pragma once

#include "records/Globals.h"
#include "shell/Startup.h"

namespace pvtest {

// Frees the window list when it is not `before` (a start made it since).
inline void FreeWindowListMadeSince(Utilfensterrec** before) {
    if (G_utilfensterhdl && G_utilfensterhdl != before) pv::shell::DisposeWindowList();
}

}  // namespace pvtest
