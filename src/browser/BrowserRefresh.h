// Refreshing and reloading browser windows.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"
#include "platform/MacTypes.h"

// Re-reads every open browser window.
void Refreshallbrowsers();

struct Browserrec;

void Refreshbrowser(Browserrec* browser, SInt16 neu, SInt16 art);

// Every browser showing the file re-reads its entry and its preview.
void Refreshdatei(const FSSpec& datei);

// Selects the file in the browser.
void Browserjump(Browserrec* browser, const FSSpec& file);

// Removes the entry from the entry lists of all browsers that show it
// (redrawing them with `neuzeichnen`), and redraws every browser marked for
// redrawing. Not built yet: they record their calls.
void Browserdateientfernen(const FSSpec& eintrag, bool neuzeichnen);
void Redrawflagged();
