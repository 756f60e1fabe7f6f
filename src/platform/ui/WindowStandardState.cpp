// IsWindowInStandardState: whether a window shows its standard (zoomed-out)
// state for an ideal size, so that a click in the zoom box knows which way
// to go. The standard state is the rectangle ZoomWindowIdeal would give: the
// ideal size at the window's place, cut to the main screen's area below the
// menu bar. As on the Mac, a window within 7 pixels of that size counts as
// being in it.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/WindowServer.h"

using namespace pv::ui::detail;

Boolean IsWindowInStandardState(WindowRef w, Point* idealSize, Rect* idealStandardState) {
    if (!Valid(w)) return false;
    GDHandle gd = GetMainDevice();
    const Rect screen = gd ? (*gd)->gdRect : Rect{0, 0, 900, 1440};
    const FrameMetrics m = MetricsOf(w);
    const Rect limit{short(kMenuBarHeight + m.titleBar + m.border + 2), short(screen.left + m.border + 2),
                     short(screen.bottom - m.border - 2), short(screen.right - m.border - 2)};
    const int limitWidth = limit.right - limit.left, limitHeight = limit.bottom - limit.top;
    const int width = std::min(idealSize ? std::max<int>(1, idealSize->h) : limitWidth, limitWidth);
    const int height = std::min(idealSize ? std::max<int>(1, idealSize->v) : limitHeight, limitHeight);
    const Rect& c = w->content;
    if (idealStandardState) {
        Rect r = c;
        r.right = short(std::min<int>(r.left + width, limit.right));
        r.bottom = short(std::min<int>(r.top + height, limit.bottom));
        if (r.right - r.left < width) r.left = short(std::max<int>(limit.left, r.right - width));
        if (r.bottom - r.top < height) r.top = short(std::max<int>(limit.top, r.bottom - height));
        *idealStandardState = r;
    }
    constexpr int kSlack = 7;
    return std::abs((c.right - c.left) - width) <= kSlack && std::abs((c.bottom - c.top) - height) <= kSlack;
}
