// The list of open document windows in the one order the program uses
// wherever it lists them (the Window menu, the title bar's window pop-up,
// scripts addressing windows by index, arranging windows): image windows,
// browsers, layouts, storyboards, batch windows, the file-list window, the
// clipboard window and the slide show window.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"

// The number of entries a window list holds (separators included).
inline constexpr SInt16 kWindowNameListMax = 100;

// Fills `list` (room for kWindowNameListMax entries) with the open document
// windows and `count` with their number; appends one item per window to
// `menu` when it is not nil, after a separator when `separatorFirst` is set.
// Between two kinds of window a separator item is appended, and its entry in
// the list is nil. Each window item shows the window's title literally (a
// leading "-" shown as "_"). When no image, browser, layout, storyboard,
// batch, file-list or clipboard window is open, the list stays empty and
// nothing is appended. The list stops at kWindowNameListMax entries, and the
// menu with it.
void Fensternamenmenuebasteln(WindowRef* list, SInt16& count, MenuRef menu, bool separatorFirst);
