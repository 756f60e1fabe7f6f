// The zoom box: toggles a window between the user's size and a standard size
// worked out for its kind, then lets the window kind lay out its controls and
// scroll offsets again. The browser's tool window toggles between two fixed
// sizes instead.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

// The event loop passes the part code of the click; the direction follows
// from the window's state, so the part is not needed (the scripting
// interface's zoom request passes none).
void HandleZoom(WindowRef window, WindowPartCode part = inZoomOut);

namespace pv::zoombox::detail {
// The standard size of the window for its kind (width, height in pixels,
// scroll-bar band included).
Point Idealgroesse(WindowRef window);
}  // namespace pv::zoombox::detail
