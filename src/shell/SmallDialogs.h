// Small pieces of the menu module that other parts call: the go-to-page
// dialog, copying the map position of a point of a georeferenced image, the
// redraw of one window for an update event while a long operation runs its
// own event loop, and the module's initialiser.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// The image pixel under the mouse when the contextual menu opened and
// whether it lies inside the image (set by the contextual menu).
extern Point G_contextpoint;
extern bool G_contextpointvalid;

// Asks for a page (dialog 419, or 439 with `variante`) showing `aktuell` and
// the `anzahl` of pages. A page below 1, above the count or equal to the
// current one beeps and keeps the dialog open. True when OK was accepted;
// `seite` holds the page then.
bool Seitenzahlholen(SInt32 aktuell, SInt32 anzahl, SInt32& seite, bool variante);

// Navigation item "Go to Page": the dialog for the image's pages, then the
// page change (after the save question).
void Seitewaehlen(Bildrec* bild);

// Puts the map position of the contextual menu's point on the clipboard as
// text "x, y" (whole units); nothing without a valid point or without
// georeferencing.
void Copygeo(Bildrec* bild);

// Redraws a layout, image (or palette of an image), file-list or clipboard
// window for its update event; other windows are left alone.
void DoUpdateEventAusfuehren(WindowRef window);

// The module's initialiser: runs once, on the first call of the start-up
// chain.
void Menues_init();

namespace pv::shell::detail {
// How often Menues_init did its work since start (tests).
SInt32 MenuesInitRuns();
}  // namespace pv::shell::detail
