// Stand-ins for the browser window's routines that the update routing and
// the shell call. The browser's own issue replaces them with the real
// routines of the same names. Each records its call
// (windows/WindowStandIns.h).
#pragma once

#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

// Redraws the whole browser window (or the browser's sub-window given).
void Redrawbrowser(Browserrec* browser, WindowRef window, bool flag, bool inUpdate);

// Opens a browser window on a folder (the FSSpec's parID is the
// folder's own directory id). No browser window exists yet: returns false
// and leaves `browser` nil.
bool Neuerbrowser(Browserrec*& browser, const FSSpec& folder);
// Closes a browser window: disposes the window (and its sub-windows) and
// unlinks the record; the record belongs to whoever made it.
void Browserfensterschliessen(WindowRef window);
// Whether a browser window may close while image windows are open; the
// question is not asked yet, so always true.
bool Browserschliessenfragen();
