// Window Manager hit testing and mouse tracking: FindWindow, and the drag,
// grow, close-box and zoom-box tracking that follows the queued mouse input
// up to the mouse-up.
#include <algorithm>

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/detail/WindowServer.h"

using namespace pv::ui::detail;

namespace {

// Follows mouse moves up to and including the mouse-up; returns the last
// position (global). Input of another kind ends the tracking where it is.
Point TrackToMouseUp(Point start) {
    // Starting from the given point means that when no input can be taken at all, the callers see
    // a movement of zero.
    Point last = start;
    bool up = false;
    while (TakeTrackingInput(&up)) {
        // Read before the test of the flag, so that the place of the mouse-up itself counts as the
        // end of the drag.
        last = State().mouse;
        if (up) break;
    }
    return last;
}

// The content area a window may fill when zoomed out: the main screen less the menu bar, the
// window's own frame and 2 spare pixels. For a document window (title bar 22, border 1) on the 900
// by 1440 fallback screen this gives left 3, right 1437, bottom 897 and a top of kMenuBarHeight +
// 25.
Rect DefaultStandardState(WindowRef w) {
    GDHandle gd = GetMainDevice();
    const Rect screen = gd ? (*gd)->gdRect : Rect{0, 0, 900, 1440};
    const FrameMetrics m = MetricsOf(w);
    return Rect{short(kMenuBarHeight + m.titleBar + m.border + 2), short(screen.left + m.border + 2),
                short(screen.bottom - m.border - 2), short(screen.right - m.border - 2)};
}

// Moves the window to r and notes which side of the zoom it is on. Zooming out first records the
// present content as the user state, which a later zoom in returns to.
void ZoomTo(WindowRef w, const Rect& r, bool standard) {
    if (!standard) {
        // Zooming back in restores the user state.
    } else {
        // Has to come before SetContentRect, which overwrites the content rectangle.
        w->userState = w->content;
        w->hasUserState = true;
    }
    // Set ahead of the move, so that handlers of the bounds events already see the new state.
    w->zoomed = standard;
    SetContentRect(w, r, kWindowBoundsChangeZoom, false);
    // The bounds events run handlers, and one of them may have disposed of the window.
    if (!Valid(w)) return;
    // SetContentRect was told not to invalidate, so the whole content is marked here;
    // InvalWindowRect takes local coordinates, hence the port's rectangle.
    Rect all = w->port->portRect;
    InvalWindowRect(w, &all);
    ScreenDirtyWindow(w);
}

}  // namespace

// Walks the windows from front to back, and the first visible one whose frame holds the point
// decides the answer. The menu bar is tested ahead of the windows, so it wins over a window
// reaching under it. The window result stays null for the menu bar and the desktop.
WindowPartCode FindWindow(Point pt, WindowRef* window) {
    if (window) *window = nullptr;
    if (pt.v >= 0 && pt.v < kMenuBarHeight) return inMenuBar;
    for (WindowRef w : WindowOrder()) {
        if (!w->visible) continue;
        const Rect s = StructureRect(w);
        if (!PtInRect(pt, &s)) continue;
        if (window) *window = w;
        // A collapsed window still has its full content rectangle, so the flag must be tested to
        // keep the hidden content from being hit.
        if (!w->collapsed && PtInRect(pt, &w->content)) {
            const Rect grow = GrowBoxRect(w);
            return PtInRect(pt, &grow) ? inGrow : inContent;
        }
        // A box the window lacks comes back as an empty rectangle, which holds no point, so the
        // tests below need no look at the attributes.
        const Rect close = CloseBoxRect(w), zoom = ZoomBoxRect(w), toolbar = ToolbarButtonRect(w);
        if (PtInRect(pt, &close)) return inGoAway;
        if (PtInRect(pt, &zoom)) return w->zoomed ? inZoomIn : inZoomOut;
        if (PtInRect(pt, &toolbar)) return inToolbarButton;
        // What remains is title bar or frame. Without a title bar there is nothing to drag by, so
        // the frame counts as content.
        return MetricsOf(w).titleBar > 0 ? inDrag : inContent;
    }
    return inDesk;
}

// The window moves once, after the mouse-up, by the distance between the start and end points; it
// does not follow the mouse on the way.
void DragWindow(WindowRef w, Point startPt, const Rect* boundsRect) {
    if (!Valid(w)) return;
    // A command-drag moves a window without bringing it to the front.
    if (!(State().modifiers & cmdKey)) SelectWindow(w);
    SendWindowEvent(w, kEventWindowDragStarted);
    const Point end = TrackToMouseUp(startPt);
    if (!Valid(w)) return;
    // Released outside the limits, the window stays where it was.
    const bool inside = !boundsRect || EmptyRect(boundsRect) || PtInRect(end, boundsRect);
    // For example, a drag from h 200, v 50 to h 230, v 40 gives dh 30 and dv -10.
    const short dh = short(end.h - startPt.h), dv = short(end.v - startPt.v);
    if (inside && (dh || dv)) {
        Rect r = w->content;
        OffsetRect(&r, dh, dv);
        SetContentRect(w, BelowMenuBar(w, r), kWindowBoundsChangeUserDrag, false);
    }
    // Sent even when the window did not move, so that it pairs with the started event.
    if (Valid(w)) SendWindowEvent(w, kEventWindowDragCompleted);
}

namespace {
// Works out the size a grow drag asks for, without applying it. The two results may be used only
// after a return of true: they are not set when the window is gone.
bool TrackGrow(WindowRef w, Point startPt, const Rect* sizeRect, short* outW, short* outH) {
    const Point end = TrackToMouseUp(startPt);
    if (!Valid(w)) return false;
    const short oldW = short(w->content.right - w->content.left), oldH = short(w->content.bottom - w->content.top);
    // sizeRect holds the limits: top and left the minimum height and width,
    // bottom and right the maximum ones.
    short minW = 64, minH = 64, maxW = 32767, maxH = 32767;
    if (sizeRect) {
        minW = std::max<short>(1, sizeRect->left);
        minH = std::max<short>(1, sizeRect->top);
        // The maximum is raised to the minimum if need be, since std::clamp requires its lower
        // bound not to exceed the upper one.
        maxW = std::max(minW, sizeRect->right);
        maxH = std::max(minH, sizeRect->bottom);
    }
    *outW = short(std::clamp<int>(oldW + (end.h - startPt.h), minW, maxW));
    *outH = short(std::clamp<int>(oldH + (end.v - startPt.v), minH, maxH));
    // The limits apply even to a drag of zero length: a window 50 wide with a minimum of 64 comes
    // out as changed.
    return *outW != oldW || *outH != oldH;
}
}  // namespace

// Reports the new size and leaves the resizing to the caller. The height is in the high word and
// the width in the low word: 300 high and 400 wide gives 300 * 65536 + 400 = 19661200. Zero means
// no change.
long GrowWindow(WindowRef w, Point startPt, const Rect* sizeRect) {
    if (!Valid(w)) return 0;
    short width, height;
    if (!TrackGrow(w, startPt, sizeRect, &width, &height)) return 0;
    return (long(height) << 16) | long(UInt16(width));
}

// Unlike GrowWindow this applies the new size itself, between a started and a completed event.
Boolean ResizeWindow(WindowRef w, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect) {
    if (!Valid(w)) return false;
    SendWindowEvent(w, kEventWindowResizeStarted);
    short width, height;
    // The started event's handlers may have disposed of the window, hence the second test before
    // tracking.
    const bool changed = Valid(w) && TrackGrow(w, startPoint, sizeConstraints, &width, &height);
    if (changed) {
        const Rect r{w->content.top, w->content.left, short(w->content.top + height), short(w->content.left + width)};
        SetContentRect(w, r, kWindowBoundsChangeUserResize, true);
    }
    if (Valid(w)) {
        SendWindowEvent(w, kEventWindowResizeCompleted);
        // Read back from the window, since a handler may have altered the bounds that were asked
        // for.
        if (newContentRect) *newContentRect = w->content;
    }
    return changed;
}

// The box is measured after tracking, so it is compared with the window's place at release. A
// window without a close box gives false.
Boolean TrackGoAway(WindowRef w, Point thePt) {
    if (!Valid(w)) return false;
    const Point end = TrackToMouseUp(thePt);
    if (!Valid(w)) return false;
    const Rect box = CloseBoxRect(w);
    return PtInRect(end, &box);
}

Boolean TrackBox(WindowRef w, Point thePt, WindowPartCode partCode) {
    if (!Valid(w) || (partCode != inZoomIn && partCode != inZoomOut && partCode != inToolbarButton)) return false;
    const Point end = TrackToMouseUp(thePt);
    if (!Valid(w)) return false;
    const Rect box = partCode == inToolbarButton ? ToolbarButtonRect(w) : ZoomBoxRect(w);
    return PtInRect(end, &box);
}

// Zooming out prefers the standard state the application has set over the one computed from the
// screen.
void ZoomWindow(WindowRef w, WindowPartCode partCode, Boolean front) {
    if (!Valid(w) || (partCode != inZoomIn && partCode != inZoomOut)) return;
    if (partCode == inZoomOut) {
        ZoomTo(w, w->hasStandardState ? w->standardState : DefaultStandardState(w), true);
    } else {
        if (w->hasUserState) ZoomTo(w, w->userState, false);
        w->zoomed = false;
    }
    if (front && Valid(w)) SelectWindow(w);
}

// On input the ideal size holds the width in h and the height in v; after a zoom out it receives
// the size the content really got. Zooming in leaves it alone.
OSStatus ZoomWindowIdeal(WindowRef w, WindowPartCode partCode, Point* ioIdealSize) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (partCode != inZoomIn && partCode != inZoomOut) return paramErr;
    if (partCode == inZoomIn) {
        if (w->hasUserState) ZoomTo(w, w->userState, false);
        w->zoomed = false;
        return noErr;
    }
    // The ideal size at the window's place, cut to the screen's standard area.
    const Rect limit = DefaultStandardState(w);
    Rect r = w->content;
    const short width = ioIdealSize ? ioIdealSize->h : short(limit.right - limit.left);
    const short height = ioIdealSize ? ioIdealSize->v : short(limit.bottom - limit.top);
    r.right = short(std::min<int>(r.left + std::max<short>(1, width), limit.right));
    r.bottom = short(std::min<int>(r.top + std::max<short>(1, height), limit.bottom));
    // If the right edge was cut, the window slides left to win the width back. With limits 3 to
    // 1437, a left of 1000 and a width of 600, right is cut to 1437 and left becomes 837.
    if (r.right - r.left < width) r.left = short(std::max<int>(limit.left, r.right - width));
    if (r.bottom - r.top < height) r.top = short(std::max<int>(limit.top, r.bottom - height));
    ZoomTo(w, r, true);
    // A Point lists v first, so the height comes before the width.
    if (ioIdealSize && Valid(w)) *ioIdealSize = Point{short(w->content.bottom - w->content.top),
                                                      short(w->content.right - w->content.left)};
    return noErr;
}
