// The current toolbox cursor as the display back end shows it: a 16 x 16
// picture of 0xAARRGGBB pixels for the cursors the application draws, or a
// host cursor shape for the theme cursors.
#pragma once

#include "platform/ui/Cursors.h"

namespace pv::ui::display {

// The pixels of a black-and-white or colour cursor, rows top down: where the
// mask is set the cursor is opaque (its colour, or black for a set image bit
// and white for a clear one); outside the mask a set image bit inverts the
// screen on the Mac, shown here as black; the rest is transparent.
void CursorPixels(const CursorInfo& info, UInt32 out[16 * 16]);

// The host cursor shapes a theme cursor is shown with.
enum class HostCursorShape { arrow, ibeam, wait, crosshair, hand, sizeWE, sizeNS, notAllowed };
HostCursorShape ShapeForTheme(ThemeCursor theme);

}  // namespace pv::ui::display
