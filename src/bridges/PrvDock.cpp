#include "bridges/PrvDock.h"

// A desktop on this system offers no menu of its own for a running program's
// icon, so there is nothing to install, extend or shrink. The commands stay
// reachable through the File menu.

OSStatus PrvInstallDockMenu() { return unimpErr; }

SInt32 PrvAddDockBrowserItem() { return 0; }

void PrvRemoveDockBrowserItem() {}
