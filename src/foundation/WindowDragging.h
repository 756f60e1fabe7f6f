// The title-bar path menu and dragging a window by its title bar.
//
// A command-click on the title of a window that shows a file (image, layout,
// storyboard) or a folder (browser) pops up the chain of folders above it:
// choosing a folder opens it in the file manager, or, for a browser, in a
// new browser. Any other title-bar click activates the window by the
// application's rules and, when the application drags windows itself (the
// textured-window setting), drags it with its image's palettes following.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

// A title-bar click at the global point; pathWanted: the command key is
// down (the path menu is offered).
void Fensterdraggen(WindowRef window, Point where, bool pathWanted);
// The path menu of the window when the click hit its title and the window
// shows a file or a folder; true when it was shown (in a browser after a
// choice: whether the new browser opened).
bool Pfadmenueausfuehren(WindowRef window, Point where);
// Lets a pop-up palette be torn off: drags it from the mouse; true.
bool Popupdraggen(WindowRef window);

namespace pv::pathmenu {
// One folder of the chain: its Mac name (a stand-in name for a name that
// has no 63-byte Mac Roman form), the whole name it is shown with, and its
// directory id.
struct Folder {
    Str255 name;
    std::u16string shown;
    SInt32 dirID = 0;
};
// The whole name behind a Mac name of an item: the disk name a stand-in
// name stands for, else the Mac name itself.
std::u16string WholeName(const Str255& macName);
// The folders from dirID up to the volume's root (included), each with its
// name; ends early where the catalogue cannot say. Any depth.
std::vector<Folder> FolderChain(SInt16 vRefNum, SInt32 dirID);
// The menu items and directory ids of a path menu: the file's name first
// (unless a browser's folder is shown: fileName empty), then the chain,
// "Desktop Folder" at a root shown as desktopName without the volume. The
// items are shown with the items' whole names.
std::vector<Folder> PathItems(const Str255& fileName, SInt16 vRefNum, SInt32 dirID, const Str255& desktopName);
}  // namespace pv::pathmenu
