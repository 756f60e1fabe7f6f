// Screen devices beyond the main screen and their window-positioning bounds.
#include "platform/ui/ScreenDevices.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/ui/MacWindows.h"

namespace {

// Keeps the list of screens and works out where windows may be placed on each. AddScreenDevice
// links a new device behind the last one, and RemoveAddedScreenDevices cuts the list after the
// main device and frees the rest. Reserved edges are held apart from the devices, in one static
// list keyed by device handle, which GetAvailableWindowPositioningBounds subtracts from the
// device's rectangle. The attribute calls first run EnsureMainScreenFlags, so that the main
// screen's bits are there before a caller reads or changes them.
struct ReservedEdges {
    GDHandle device = nullptr;
    short left = 0, top = 0, right = 0, bottom = 0;
};

std::vector<ReservedEdges>& Reserved() {
    static std::vector<ReservedEdges> edges;
    return edges;
}

// The main screen device is made by QuickDraw without attribute bits; it is
// always the main, active screen until someone says otherwise.
void EnsureMainScreenFlags() {
    static GDHandle marked = nullptr;
    GDHandle main = GetMainDevice();
    // The bits are set once for each main device seen, so a bit that SetDeviceAttribute clears
    // later stays cleared.
    if (!main || !*main || main == marked) return;
    (*main)->gdFlags |= SInt32((1u << mainScreen) | (1u << screenDevice) | (1u << screenActive));
    marked = main;
}

// Compares handles along the device list without looking into gd itself.
bool IsKnownDevice(GDHandle gd) {
    if (!gd) return false;
    for (GDHandle d = GetDeviceList(); d; d = GetNextDevice(d))
        if (d == gd) return true;
    return false;
}

}  // namespace

Boolean TestDeviceAttribute(GDHandle gdh, short attribute) {
    // The range check keeps the shift below the 32 bits of gdFlags.
    if (!gdh || !*gdh || attribute < 0 || attribute > 31) return false;
    EnsureMainScreenFlags();
    return (UInt32((*gdh)->gdFlags) >> attribute) & 1u;
}

void SetDeviceAttribute(GDHandle gdh, short attribute, Boolean value) {
    if (!gdh || !*gdh || attribute < 0 || attribute > 31) return;
    EnsureMainScreenFlags();
    const UInt32 bit = 1u << attribute;
    UInt32 flags = UInt32((*gdh)->gdFlags);
    flags = value ? (flags | bit) : (flags & ~bit);
    (*gdh)->gdFlags = SInt32(flags);
}

// A main screen 0 to 900 high with a menu bar of 20 and 60 reserved at the bottom gives 20 to 840.
OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect) {
    if (!inDevice || !*inDevice || !outAvailableRect) return paramErr;
    Rect r = (*inDevice)->gdRect;
    if (inDevice == GetMainDevice()) r.top = short(std::min<int>(r.bottom, r.top + GetMBarHeight()));
    for (const ReservedEdges& e : Reserved()) {
        if (e.device != inDevice) continue;
        r.left = short(r.left + e.left);
        r.top = short(r.top + e.top);
        r.right = short(r.right - e.right);
        r.bottom = short(r.bottom - e.bottom);
    }
    // Strips wider than the screen leave an empty rectangle, not an inverted one.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    *outAvailableRect = r;
    return noErr;
}

OSStatus GetAvailableWindowPositioningRegion(GDHandle inDevice, RgnHandle ioRgn) {
    if (!ioRgn) return paramErr;
    Rect r;
    const OSStatus err = GetAvailableWindowPositioningBounds(inDevice, &r);
    if (err != noErr) return err;
    RectRgn(ioRgn, &r);
    return noErr;
}

namespace pv::ui {

GDHandle AddScreenDevice(const Rect& bounds, bool active) {
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return nullptr;
    GDHandle last = GetDeviceList();
    if (!last) return nullptr;
    EnsureMainScreenFlags();
    Handle h = NewHandleClear(sizeof(GDevice));
    if (!h) return nullptr;
    // The constructor runs in the zeroed block, before the fields are filled in.
    new (*h) GDevice();
    auto gd = reinterpret_cast<GDHandle>(h);
    (*gd)->gdType = 2;
    (*gd)->gdRect = bounds;
    (*gd)->gdFlags = SInt32((1u << screenDevice) | (active ? (1u << screenActive) : 0u));
    while ((*last)->gdNextGD) last = (*last)->gdNextGD;
    (*last)->gdNextGD = gd;
    return gd;
}

void RemoveAddedScreenDevices() {
    GDHandle main = GetDeviceList();
    if (!main) return;
    GDHandle d = (*main)->gdNextGD;
    (*main)->gdNextGD = nullptr;
    while (d) {
        // The link is read before the block that holds it is disposed.
        GDHandle next = (*d)->gdNextGD;
        DisposeHandle(reinterpret_cast<Handle>(d));
        d = next;
    }
    Reserved().clear();
    // This call skips a main screen it has already marked, so the bits are set again below.
    EnsureMainScreenFlags();
    (*main)->gdFlags |= SInt32((1u << mainScreen) | (1u << screenDevice) | (1u << screenActive));
}

void SetScreenReservedEdges(GDHandle device, short left, short top, short right, short bottom) {
    if (!IsKnownDevice(device)) return;
    auto& all = Reserved();
    // A device has at most one entry; a second call replaces the first instead of adding to it.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const ReservedEdges& e) { return e.device == device; }),
              all.end());
    all.push_back({device, std::max<short>(0, left), std::max<short>(0, top), std::max<short>(0, right),
                   std::max<short>(0, bottom)});
}

}  // namespace pv::ui
