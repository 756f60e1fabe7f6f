// Arranging the document windows (the Window menu's arrangement commands and
// the automatic arrangement when a window opens): cascaded from the top-left
// or the bottom-right corner, side by side from the left or the right, one
// above the other from the top or the bottom, or in a grid. Browser and batch
// windows are left out; image windows never grow beyond what their zoomed
// image needs.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Arranges the open document windows by `mode` (0 to 6, the kinds above in
// that order), storing it as "window arrangement kind"; -1 uses the stored
// kind and leaves it as it is. With fewer than two windows nothing is done
// unless the stored kind is 1 (a single window then goes to the bottom-right
// corner).
void Panordnen(SInt32 mode);

void Anordnen_init();

namespace pv::windows {

// The rectangle offered to one arranged window: its top-left corner, its
// size, and whether it is to keep to the far (bottom-right) corner when it
// ends up smaller.
struct Fensterplatz {
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 width = 0;
    SInt32 height = 0;
    bool alignFar = false;
};

// The slots of `n` windows arranged by `kind` on `screen`, slot i for the
// i-th arranged window; empty for an unknown kind, for no window, and for the
// side-by-side, stacked and grid kinds with a single window.
std::vector<Fensterplatz> Anordnungsplaetze(SInt32 kind, SInt32 n, const Rect& screen);

}  // namespace pv::windows
