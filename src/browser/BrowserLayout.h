// The layout of the browser window: its panes, tool bar and the rectangles of
// its parts. Until they are built their routines are stand-ins
// (BrowserClickStandIns.cpp, BrowserContextCommandStandIns.cpp,
// BrowserEventStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;

// Shows or hides the browser's tool bar (none is built yet: nothing changes).
void Browsertoolseinaus(Browserrec* browser);

void Browserpreviewmode(Browserrec* browser, SInt16 art);

void Showhidefavorites(Browserrec* browser);

// The panes' rectangles in the browser window's coordinates (the preview
// strip's in the preview window's); empty until the browser lays them out.
void Itemrectholen(Browserrec* browser, Rect& r);

void Listerectholen(Browserrec* browser, Rect& r);

void Favoriterectholen(Browserrec* browser, Rect& r);
