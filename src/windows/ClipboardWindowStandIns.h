// Routines of the document windows that the menu enabling pass calls: the
// clipboard window's reload is a stand-in (the document windows' own issue
// replaces it; it records its call, windows/WindowStandIns.h), the image
// window count is the real one.
#pragma once

#include "platform/MacTypes.h"

// When the clipboard window is open, reloads the clipboard content it shows
// (with invalidate, the window is redrawn). The clipboard window shows no
// content yet: records the scrap's change count as the one shown and, with
// invalidate, invalidates the window.
void Clipboardfuerfensterholen(bool invalidate);
// The number of image windows open (records in the image list).
SInt32 Bildfenstercount();
