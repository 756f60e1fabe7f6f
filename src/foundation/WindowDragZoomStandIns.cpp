/*
 * Logs each request to drag a window, even one that is then refused, before handing valid windows
 * to the Window Manager.
 */
#include "foundation/WindowDragging.h"

#include "foundation/StandInCallLog.h"

void Fensterdraggen(WindowRef window, Point where, bool commandKey) {
    pv::standins::RecordCall(pv::standins::Call{"Fensterdraggen", window, nullptr, commandKey ? 1 : 0, {}, false});
    if (!window || !IsValidWindowPtr(window)) return;
    Rect limits{};
    if (RgnHandle desk = GetGrayRgn()) GetRegionBounds(desk, &limits);
    DragWindow(window, where, &limits);
}
