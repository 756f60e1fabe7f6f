// Services of the upper layers that lower code calls. A file includes only
// headers of its own layer or lower ones (docs/design-notes.md, "Layers");
// where a lower routine must reach something above it (redraw a window of
// any kind, close an image's window, ask the shell's state), it calls through
// these tables. The upper layers fill them at start-up
// (shell/ServiceInstall.cpp, linked into every program); until then, and in
// programs that do without a layer, each entry does the least that is sound,
// as its comment says.
//
// A table per providing layer or subsystem; an entry keeps the name and the
// signature of the routine it reaches.
#pragma once

#include "platform/MacTypes.h"

namespace pv::services {

// ---- src/windows: image, layout, file-list and clipboard windows.
struct WindowServices {
};
WindowServices& Windows();

// ---- src/tools, src/effects: palettes, selection, undo, scaling.
struct ToolServices {
};
ToolServices& Tools();

// ---- src/fileio: opening and saving.
struct FileServices {
};
FileServices& Files();

// ---- src/browser, src/slideshow, src/batch, src/printing.
struct DocumentServices {
};
DocumentServices& Documents();

// ---- src/shell: the menu bar, the event loop's state.
struct ShellServices {
};
ShellServices& Shell();

}  // namespace pv::services
