// The Window menu's window list (G_utilfensterhdl), which a start of the
// program makes and its shutdown frees. A run that ends without the shutdown
// (the command line's) leaves it made; where it is made, the Window menu
// counts the windows and enables its commands as in a started program.
#pragma once

#include <new>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "records/Globals.h"

namespace pvtest {

// Makes the window list as a start does (empty, with its scratch region),
// in place of the one there was; nil when memory is short.
inline Utilfensterrec** MakeWindowList() {
    Handle h = NewHandleClear(Size(sizeof(Utilfensterrec)));
    if (!h) return nullptr;
    auto* rec = new (*h) Utilfensterrec{};
    rec->region = NewRgn();
    G_utilfensterhdl = reinterpret_cast<Utilfensterrec**>(h);
    return G_utilfensterhdl;
}

// Frees the window list when it is not `before` (a start made it since).
inline void FreeWindowListMadeSince(Utilfensterrec** before) {
    if (!G_utilfensterhdl || G_utilfensterhdl == before) return;
    if (*G_utilfensterhdl && (*G_utilfensterhdl)->region) DisposeRgn((*G_utilfensterhdl)->region);
    DisposeHandle(reinterpret_cast<Handle>(G_utilfensterhdl));
    G_utilfensterhdl = nullptr;
}

}  // namespace pvtest
