// The screen: a compositor that paints the desktop, the menu bar strip and the
// visible windows back to front (frames, then the backing ports' pixels) into
// the main screen device, and writes the screen to an image file.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Marks the part of the port (local coordinates; nil for all of it) as
// drawn, so that the compositor puts it on the screen at the next flush.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

namespace pv::ui {

// Sets the size of the main screen (the default is 1440 x 900) and repaints it.
void SetScreenSize(short width, short height);
Rect ScreenBounds();
// Paints everything that changed since the last flush; WaitNextEvent does
// this before it looks for events.
void UpdateScreen();
// Repaints the whole screen from the window list and the backing ports.
void RedrawScreen();
// Writes the screen (or the given rectangle of it, cut to the screen) as a
// binary PPM (P6) after a full repaint. Returns paramErr for a bad path or an
// empty rectangle, ioErr when the file cannot be written, memFullErr when the
// screen has no pixels.
OSErr WriteScreenPPM(const char* path, const Rect* area = nullptr);
// The same as a PNG file (ScreenPNG.cpp).
OSErr WriteScreenPNG(const char* path, const Rect* area = nullptr);
// The colour of one screen pixel (after the last paint); false outside.
bool GetScreenPixel(short h, short v, RGBColor* color);
// Whether the screen is painted as it changes (the default). A program whose
// screen nobody sees (the command-line mode) turns this off: what changed is
// remembered and painted only when the screen is read (RedrawScreen,
// WriteScreenPPM, WriteScreenPNG, GetScreenPixel), so the screen's pixels are
// never touched when nothing reads them.
void SetScreenPainting(bool on);

}  // namespace pv::ui
