// The least activation: select and highlight. The window-activation work of
// the document windows (controls, palettes, the dialog note) replaces this
// when those windows exist.
#include "foundation/WindowActivation.h"

void Fensteraktivieren(WindowRef window) {
    if (!window || !IsValidWindowPtr(window)) return;
    SelectWindow(window);
    HiliteWindow(window, true);
}

void Fensterdeaktivieren(WindowRef window) {
    if (!window || !IsValidWindowPtr(window)) return;
    HiliteWindow(window, false);
}
