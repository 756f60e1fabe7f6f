// Stand-in for the browser window's redraw, which the update routing calls.
// The browser's own issue replaces it with the real routine of the same
// name. It erases and validates the window's update area and records the
// call (windows/WindowStandIns.h).
#pragma once

#include "platform/ui/MacWindows.h"

struct Browserrec;

// Redraws the whole browser window (or the browser's sub-window given).
void Redrawbrowser(Browserrec* browser, WindowRef window, bool flag, bool inUpdate);
