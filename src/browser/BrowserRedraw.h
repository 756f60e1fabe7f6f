// Redrawing the browser window: the entries, the tool bar strip, the status
// line and scrolling. Until they are built their routines are stand-ins
// (BrowserContextCommandStandIns.cpp, BrowserEventStandIns.cpp,
// BrowserStandIns.cpp): each records its call in the stand-ins' call log and
// does the least that is sound; a command of its own says in an alert that it
// is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

void Browserfusszeileumschalten(Browserrec* browser);

void Refreshbrowsercontent(Browserrec* browser);

// Scroll the thumbnail area, the folder list, the preview strip and the
// favourites list by `delta` rows.
void Browserscrollen(Browserrec* browser, SInt32 delta);

void Browserzeileausgeben(Browserrec* browser);

// Draws entry `eintrag` (an index in the entry list; -1 the empty cell) in
// the cell whose top-left lies h, v pixels from the thumbnail area's
// top-left, clipped to the area. Not built yet: erases the cell and records
// its call (number: the entry).
void Browsereinausgeben(Browserrec* browser, SInt32 eintrag, SInt16 h, SInt16 v);

// Redraws the whole browser window (or the browser's sub-window given).
void Redrawbrowser(Browserrec* browser, WindowRef window, bool flag, bool inUpdate);

// Erases the browser's status text area in the browser's background and
// gives its rectangle (window coordinates); BrowserDrawingServices.cpp.
void Erasestatusline(Browserrec* browser, Rect& statuszeile);

// Draws the status line's text (the number of entries, the positions of the
// selected ones and the preview work left) when the window has a status
// line; BrowserDrawingServices.cpp.
void Itemsausgeben(Browserrec* browser);
