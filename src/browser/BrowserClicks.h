// Mouse clicks in the browser window (BrowserClicks.cpp) and opening its
// entries.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"

struct Browserrec;
struct Speedlistrec;

// Clicks into the browser window and its preview window (local point).
void Klickinbrowser(Browserrec* browser, Point where, WindowRef window, const EventRecord& event);

// The cursor over a point of the browser window (local), 0 where no area
// has one of its own: the name field being edited, the dividers, the box at
// a cell's top left that starts a marquee.
inline constexpr SInt16 kBrowserTextCursor = 149;
inline constexpr SInt16 kBrowserRowDividerCursor = 180;
inline constexpr SInt16 kBrowserColumnDividerCursor = 157;
inline constexpr SInt16 kBrowserMarqueeCursor = 156;
SInt16 Browsercursor(Browserrec* browser, Point where);

// Opens every selected entry: files as documents, folders as browsers (or in
// this browser with "browser open new in same browser"); with schliessen the
// window closes afterwards.
void Browserauswahloeffnen(Browserrec* browser, bool schliessen);

// Opens one file: brings its window to the front when one shows it, else
// loads it.
void Browserdateioeffnen(const FSSpec& datei, OSType dateityp);

namespace pv::browser {
// The speed menu of the GPS mark (a free menu id; the caller disposes it
// with Pvdisposemenu): one item per speed with the current one (0-based)
// checked, then an inactive line saying that the web map, which stands in
// for the globe viewer here, shows the position without a flight.
MenuRef Gpsgeschwindigkeitsmenue(const Speedlistrec& speeds, SInt32 current);
}  // namespace pv::browser
