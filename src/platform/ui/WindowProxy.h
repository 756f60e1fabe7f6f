// Window Manager stand-in: window proxies and the title's path menu
// (Carbon's window proxy calls). A window may carry the FSSpec
// of the document it shows; a command-click on its title then shows the path
// menu (the document, then each enclosing folder up to the volume root), and
// its proxy icon can be dragged. There is no Finder to receive a dragged
// proxy on this system: a proxy drag always turns into a window drag.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"

// Window Manager status codes of the proxy calls.
enum : OSStatus {
    errInvalidWindowPtr = -5600,
    errWindowDoesNotHaveProxy = -5602,
    errUserWantsToDragWindow = -5607,
};

// Gives the window the document as its proxy (replacing any earlier one).
OSStatus SetWindowProxyFSSpec(WindowRef window, const FSSpec* inFile);
// errWindowDoesNotHaveProxy when the window has none.
OSStatus GetWindowProxyFSSpec(WindowRef window, FSSpec* outFile);
OSStatus RemoveWindowProxy(WindowRef window);

// True for a mouse-down with the command key on the title bar of a window
// that has a proxy.
Boolean IsWindowPathSelectClick(WindowRef window, const EventRecord* event);
// Pops up the path menu at the mouse and tracks it; `menu` is not used (the
// menu is built here). outMenuResult gets (menu id << 16) | item, item 1
// being the document itself. userCanceledErr when nothing was chosen,
// errWindowDoesNotHaveProxy without a proxy.
OSStatus WindowPathSelect(WindowRef window, MenuRef menu, SInt32* outMenuResult);
// Tracks a drag of the window's proxy icon: errWindowDoesNotHaveProxy
// without a proxy; otherwise errUserWantsToDragWindow, as no drag
// destination exists here.
OSStatus TrackWindowProxyDrag(WindowRef window, Point startPt);

namespace pv::ui::detail {
// Forgets every window's proxy (tests).
void ResetWindowProxies();
}  // namespace pv::ui::detail
