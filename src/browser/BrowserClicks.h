// Mouse clicks in the browser window (BrowserClicks.cpp) and opening its
// entries.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

// Clicks into the browser window and its preview window (local point).
void Klickinbrowser(Browserrec* browser, Point where, WindowRef window, const EventRecord& event);

// Opens every selected entry: files as documents, folders as browsers (or in
// this browser with "browser open new in same browser"); with schliessen the
// window closes afterwards.
void Browserauswahloeffnen(Browserrec* browser, bool schliessen);

// Opens one file: brings its window to the front when one shows it, else
// loads it.
void Browserdateioeffnen(const FSSpec& datei, OSType dateityp);
