// The menu of the application's Dock tile. This system has no Dock (nor any
// tile menu a desktop shows for a running program), so these routines make
// nothing: the three commands the tile would offer (open, browse, browse the
// last folder) are in the File menu already.
#pragma once

#include "platform/MacTypes.h"

// Would create the tile menu and install its command handler. There is no
// Dock: nothing is made, and the result is unimpErr so that a caller that
// asks can tell.
OSStatus PrvInstallDockMenu();
// Would append the "last browser" item to the tile menu. There is no tile
// menu: nothing changes, and the item count 0 is returned.
SInt32 PrvAddDockBrowserItem();
// Would delete the "last browser" item again. Nothing to do without a Dock.
void PrvRemoveDockBrowserItem();
