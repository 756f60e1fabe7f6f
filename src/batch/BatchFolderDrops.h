// Folder drops on the batch window: a folder, or any file, dragged onto the
// window becomes the batch's source folder (dropped on the source folder
// area, dialog item 2) or target folder (on the target area, item 5, or
// anywhere else in the window). A dropped file stands for the folder that
// holds it. Drags of this program carry the 80-byte file flavour 'hfs '; a
// drop from a desktop file manager carries a file URL ('furl').
#pragma once

#include "platform/ui/Drag.h"
#include "platform/ui/MacWindows.h"

struct Mfrec;

// Installs the window's handlers (the batch record is the refcon); called
// when the batch window has opened. Silent on failure, like every install.
void Folddragroutineninstallieren(Mfrec* mf, WindowRef window, Mfrec* refcon);
// Removes and releases them; called while the window still exists.
void Folderdragroutinenentfernen(Mfrec* mf, WindowRef window);

// The handlers; both answer 0.
OSErr Foldertrackingroutine(DragTrackingMessage message, WindowRef window, void* mf, DragRef drag);
OSErr Folderreceiveroutine(WindowRef window, void* mf, DragRef drag);
