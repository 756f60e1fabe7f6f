// The cursor shape of each pass of the main loop: chosen from the window
// under the mouse, the part of it the mouse is over, the current tool and the
// modifier keys. Cursor ids are those Mausformsetzen takes (0 the arrow).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

namespace pv::shell {

struct CursorInputs {
    WindowRef window = nullptr;  // the window under the mouse
    Point mouse{};               // the mouse, global
    bool command = false, shift = false, option = false, control = false;
    bool space = false;          // the space bar is held
};

// The cursor id for `in`; toolTracking is set when the cursor must follow the
// mouse closely (the rectangle selection, the brush and the large tool
// cursors).
SInt16 ChooseCursor(const CursorInputs& in, bool& toolTracking);

}  // namespace pv::shell
