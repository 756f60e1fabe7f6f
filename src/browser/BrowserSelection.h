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

struct Browserrec;

// ---- What the browser's contextual menu asks of the browser window. The
// browser's issue replaces these stand-ins with its own routines and record
// fields of the same meaning.
// The window's regions (window-local; empty when not shown), its switches
// and counts. The stand-in: no region, nothing shown; the counts and the
// locked volume from the enabling pass's stand-ins.
struct Browserkontextzustand {
    Rect thumbnails{}, folderlist{}, dropcontent{}, favourites{}, toolbar{}, strip{}, preview{};
    SInt32 entries = 0, selected = 0, dropitems = 0, rowheight = 16;
    bool dropitemselected = false, namesshown = false, locked = false, histogram = false, hundredpercent = false;
    bool striptext = false, toolbarshown = false, footershown = false, previewpane = false, dropshown = false;
    bool favouritesarea = false, favouritesshown = false, showsfolder = false, sortfolderexists = false;
};

void Browserkontextzustandholen(Browserrec* browser, Browserkontextzustand& zustand);

// One entry of the browser's list.
struct Browsereintraginfo {
    FSSpec spec{};
    bool folder = false, alias = false, locked = false, selected = false;
    SInt16 label = 0, rating = 0;
};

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
