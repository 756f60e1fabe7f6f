// Drops from other programs through the X11 drag protocol (XDND, version 5).
//
// The display window names our own unmapped window as its XDND proxy, so a
// service thread with its own X connection gets the protocol's messages
// (XdndEnter, XdndPosition, XdndLeave, XdndDrop) without the window library
// seeing them. A drag is accepted when it offers a standard type we take:
// text/uri-list (each URI an item with a 'furl' flavour), image/png
// ('PNGf'), image/jpeg ('JPEG'), image/bmp ('BMPf') or text (UTF8_STRING,
// text/plain: 'utxt' and 'TEXT'). Our private types
// ("application/x-pixvane-...") are never taken from another program, and a
// drag offering nothing else is refused. At the drop the data is fetched
// through XdndSelection (at most 256 MiB, each step waiting at most two
// seconds), XdndFinished goes back, and the drop waits for the main thread
// (TakeDrop), which hands it to the Drag Manager.
#pragma once

#include <vector>

#include "platform/ui/Drag.h"

namespace pv::ui::xdnd {

// Starts serving drops onto the SDL window `sdlWindow` (an SDL_Window*);
// `wake` wakes the main thread when a drop waits. False without X11.
bool Start(void* sdlWindow, void (*wake)());
void Stop();

// A drop: the point relative to the display window's top-left corner, the
// modifier keys held, and the items.
struct Drop {
    int x = 0, y = 0;
    EventModifiers modifiers = 0;
    std::vector<pv::ui::drag::ForeignItem> items;
};
// The oldest drop not yet taken; false when none waits.
bool TakeDrop(Drop& drop);

}  // namespace pv::ui::xdnd
