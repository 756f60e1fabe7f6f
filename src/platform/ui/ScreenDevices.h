// Screen devices beyond the main screen, their attributes and the part of
// each screen where windows may be placed.
//
// The device list starts with the main screen device (QuickDraw.h); further
// screens are linked behind it through gdNextGD in the order they were added,
// each with its global rectangle. The headless back end shows only the main
// screen: the further devices have no pixels (gdPMap nil) and exist so that
// placement code sees the screens a computer with several displays has.
//
// A screen's available window-positioning bounds are its rectangle without
// the menu bar (on the main screen) and without any area reserved along its
// edges (the Dock).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Device attribute bits of gdFlags (TestDeviceAttribute).
enum : short {
    gdDevType = 0,
    burstDevice = 7,
    ext32Device = 8,
    ramInit = 10,
    mainScreen = 11,
    allInit = 12,
    screenDevice = 13,
    noDriver = 14,
    screenActive = 15,
};

Boolean TestDeviceAttribute(GDHandle gdh, short attribute);
void SetDeviceAttribute(GDHandle gdh, short attribute, Boolean value);

// The screen's rectangle less the menu bar and the reserved edges, global.
// paramErr for a nil device or result pointer.
OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect);
// The same as a region, written into ioRgn (which the caller owns).
OSStatus GetAvailableWindowPositioningRegion(GDHandle inDevice, RgnHandle ioRgn);

namespace pv::ui {

// Adds a screen with the given global rectangle at the end of the device
// list, active or not; nil for an empty rectangle or when memory is short.
GDHandle AddScreenDevice(const Rect& bounds, bool active = true);
// Removes every screen added with AddScreenDevice and gives the main screen
// back its defaults (active, no reserved edges).
void RemoveAddedScreenDevices();
// Reserves strips along a screen's edges (the Dock), in pixels; negative
// values count as 0.
void SetScreenReservedEdges(GDHandle device, short left, short top, short right, short bottom);

}  // namespace pv::ui
