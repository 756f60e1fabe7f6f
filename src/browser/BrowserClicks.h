// Mouse clicks in the browser window. Until they are built their routines are
// stand-ins (BrowserClickStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

// Clicks into the browser window and its preview window (local point).
void Klickinbrowser(Browserrec* browser, Point where, WindowRef window, const EventRecord& event);
