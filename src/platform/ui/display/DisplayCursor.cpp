// The toolbox cursor's picture and the host shapes of the theme cursors.
#include "platform/ui/display/DisplayCursor.h"

namespace pv::ui::display {

// Expands a cursor's one-bit rows into 32-bit pixels and maps theme cursors to the nearest host
// shape. The two functions share no state and depend just on their arguments.
void CursorPixels(const CursorInfo& info, UInt32 out[16 * 16]) {
    for (int v = 0; v < 16; ++v) {
        for (int h = 0; h < 16; ++h) {
            // The highest bit is the leftmost column: h = 0 tests 0x8000 and h = 15 tests 0x0001.
            const UInt16 bit = UInt16(0x8000u >> h);
            const bool data = (info.data[v] & bit) != 0, mask = (info.mask[v] & bit) != 0;
            UInt32 px = 0;  // transparent
            if (mask) {
                // A colour cursor without colour data falls through to the black-and-white rule.
                // The stored top byte is dropped and replaced by 0xFF, so a masked pixel is
                // opaque.
                if (info.kind == CursorKind::colour && info.hasColour)
                    px = 0xFF000000u | (info.colour[v][h] & 0x00FFFFFFu);
                else
                    px = data ? 0xFF000000u : 0xFFFFFFFFu;
            } else if (data) {
                px = 0xFF000000u;
            }
            out[v * 16 + h] = px;
        }
    }
}

HostCursorShape ShapeForTheme(ThemeCursor theme) {
    switch (theme) {
    case kThemeIBeamCursor: return HostCursorShape::ibeam;
    case kThemeCrossCursor:
    case kThemePlusCursor: return HostCursorShape::crosshair;
    case kThemeWatchCursor:
    case kThemeSpinningCursor: return HostCursorShape::wait;
    case kThemeClosedHandCursor:
    case kThemeOpenHandCursor:
    case kThemePointingHandCursor:
    case kThemeCountingUpHandCursor:
    case kThemeCountingDownHandCursor:
    case kThemeCountingUpAndDownHandCursor: return HostCursorShape::hand;
    case kThemeResizeLeftCursor:
    case kThemeResizeRightCursor:
    case kThemeResizeLeftRightCursor: return HostCursorShape::sizeWE;
    case kThemeResizeUpCursor:
    case kThemeResizeDownCursor:
    case kThemeResizeUpDownCursor: return HostCursorShape::sizeNS;
    case kThemeNotAllowedCursor:
    case kThemePoofCursor: return HostCursorShape::notAllowed;
    // Theme cursors without a case above, the plain arrow among them, end here.
    default: return HostCursorShape::arrow;
    }
}

}  // namespace pv::ui::display
