// The selection of browser entries and the active pane. Until they are built
// their routines are stand-ins (BrowserContextStandIns.cpp,
// BrowserEditStandIns.cpp, BrowserEventStandIns.cpp,
// BrowserMenuStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "records/BrowserRecords.h"  // Browserrec, Browserkontextzustand, Browsereintraginfo

void Browserkontextzustandholen(Browserrec* browser, Browserkontextzustand& zustand);

// Entry n (from 0) of the list in list order; false past the end (the
// stand-in: there are none).
bool Browsereintragholen(Browserrec* browser, SInt32 n, Browsereintraginfo& info);

// Clears the entry's selected flag.
void Browsereintragabwaehlen(Browserrec* browser, SInt32 n);

// The entry under the local point, selected as the only one when it was not
// selected; false on empty space (the stand-in: false).
bool Browseritemggfmarkieren(Browserrec* browser, Point lokal);

void Browserallemarkieren(Browserrec* browser);

void Browserauswahlinvertieren(Browserrec* browser);

void Browseralledeselektieren(Browserrec* browser, bool neuzeichnen);

bool Browserselektionvorhanden(Browserrec* browser);

void Browsermoveselection(Browserrec* browser, SInt32 a, SInt32 b, SInt32 schritt, SInt32 d);

// Counts the selected entries of the browser (none yet: 0).
void Browsergetselectcount(Browserrec* browser, SInt32& count);

// True when the browser shows at least one entry (none yet: false).
bool Browserhateintraege(Browserrec* browser);

// True when the volume of the browser's folder is locked (not known yet:
// false).
bool Browservolumegesperrt(Browserrec* browser);
