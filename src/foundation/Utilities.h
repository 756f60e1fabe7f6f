// Cursor shapes and input polling used around long work and user interaction:
// the one routine that changes the mouse cursor (with numbered cursors that
// carry their number drawn into the cursor image), the Cmd-period and Escape
// poll of long loops, the double-click and space-bar tests and the drawing of
// a small black-and-white icon. (The images' stopwatch is in DecodeTimer.h.)
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

// Cursor shapes with a meaning of their own; every other shape is the id of
// a colour ('crsr') or black-and-white ('CURS') cursor resource.
enum : SInt16 {
    kMausformPfeil = 0,          // the arrow
    kMausformUhr = 4,            // the system's watch
    kMausformGross1 = 137,       // the large tool cursor (G_largecursorrec)
    kMausformGross2 = 176,       // the same
    kMausformZahlBasis = 182,    // shapes above 181: cursor 182 carrying shape - 182
    kMausformRechtshand = 154,   // 134 in right-hand mode
};

// Sets the cursor for the shape unless it is the shape set last (G_mausform).
void Mausformsetzen(SInt16 shape);
// G_mausform := -1, then the arrow. Called once at start-up.
void Initutilities();
// Takes one key-down, auto-key or high-level event when one is waiting. A key
// sets cancel to true for Cmd-'.' or Escape and to false for any other key; a
// high-level event is handed to HighLevelEventAusfuehren; otherwise cancel
// stays as it is.
void Schleifchenpunkt(Boolean& cancel);
// Waits the double-click interval, then takes a waiting mouse-down: true
// when there is one and (when window is not nil) it lies inside area, in the
// window's local coordinates. A mouse-down outside area stays in the queue.
Boolean Doppelklick(WindowRef window, const Rect& area);
// True while the space bar (key code 49) is down.
Boolean Spacekeydown();
// Draws the first 16 x 16 icon of 'SICN' id into rect of the current port
// (set bits black, clear bits white); nothing when the resource is missing.
void PlotSICN(SInt16 id, const Rect& rect);

namespace pv::foundation::detail {
// The ticks Doppelklick waits for a double-click interval of dblTime ticks:
// at least 1, at most 60.
UInt32 Doppelklickwartezeit(UInt32 dblTime);
// Test hook: replaces the waiting of Doppelklick (called with the ticks to
// wait); nil restores the real wait.
using Doppelklickwarter = void (*)(UInt32 ticks);
void SetDoppelklickwarter(Doppelklickwarter waiter);
// Stamps the last three decimal digits of number (ones first) from the digit
// glyphs ('ZAHL' layout: ten big-endian words, bits 1 to 15 from the top a
// 3 x 5 glyph) into the 16 x 16 cursor image, digit k with its top-left
// pixel at row 2, column 11 - 4k.
void Zahlstempeln(SInt16 image[16], const UInt8* glyphs, std::size_t glyphBytes, SInt32 number);
}  // namespace pv::foundation::detail
