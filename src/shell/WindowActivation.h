// Activation and deactivation of a window of any kind: the window is selected
// or unhighlighted, its controls are drawn active or inactive, and the
// palettes that travel with it (an image's nine palettes, a browser's preview
// and tool windows, the keyword palette) are shown or hidden. The Carbon
// activation events, title-bar clicks and the event loop all come here.
#pragma once

#include "foundation/ProcessActivation.h"  // Activatefinder, Activatethisapp
#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"

// Activates the window by its kind; nil is accepted (only the keyword palette
// is looked after). A window of no known kind is left alone.
void Fensteraktivieren(WindowRef window);
// Deactivates the window by its kind; nil does nothing. An image's palette
// deactivates the whole image.
void Fensterdeaktivieren(WindowRef window);
// For printing, which shows and hides an image's palettes around its
// dialogs: show (and bring forward) or hide every palette of the image of the
// window, then bring the image window to the front. Other windows: nothing.
void Bildfensteraktivieren(WindowRef window);
void Bildfensterdeaktivieren(WindowRef window);
// Expands the window when it is collapsed.
void Fenstersichtbarmachen(WindowRef window);
// Asks the Finder to open the item; a failure is reported with the system
// alert for its status.
void Openeventanfinder(const FSSpec& item);
// Runs the initialisers of the modules used here, once.
void Fensterhandling_init();

struct Browserrec;

namespace pv::winev::detail {
// The browser that owns the window: its own window, sub-window, IPTC window,
// preview window or tool window; nil for any other window.
Browserrec* Browserzufenster(WindowRef window);
}  // namespace pv::winev::detail
