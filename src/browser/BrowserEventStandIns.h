// Test-facing helper of the browser's stand-ins: the pane rectangles the
// stand-ins answer until the browser lays out its panes.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

namespace pv::standins {
// Gives the stand-in pane rectangles (thumbnails, folder list, preview strip,
// favourites) until the browser lays out its panes; for tests.
void SetBrowserPaneRects(const Rect& items, const Rect& liste, const Rect& preview, const Rect& favoriten);
}  // namespace pv::standins
