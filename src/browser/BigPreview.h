// The big preview pane and the separate preview window. Until they are built
// their routines are stand-ins (BrowserClickStandIns.cpp,
// BrowserContextCommandStandIns.cpp, BrowserContextStandIns.cpp,
// BrowserEventStandIns.cpp, BrowserMenuStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

void Klickinsubbrowser(Browserrec* browser, Point where, WindowRef window, const EventRecord& event);

void Previewwindowfullnormal(Browserrec* browser);

// Sets the browser's histogram switch (161 on, 162 off) or its 100-percent
// switch (163 on, 164 off) of the big preview.
void Browservorschauschaltersetzen(Browserrec* browser, SInt16 code);

void Redrawbpreview(Browserrec* browser);

void Redrawpreviewscroll(Browserrec* browser);

void Browserexifscrollen(Browserrec* browser, SInt32 delta);

void Previewscrollrectholen(Browserrec* browser, Rect& r);

// True when the browser's big-preview mode is on (none yet: false).
bool Browservorschauaktiv(Browserrec* browser);
