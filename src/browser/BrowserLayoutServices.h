// Layout services of the browser windows. Until they are built their routines
// are stand-ins (BrowserClickStandIns.cpp, BrowserEventStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;

// Resizing the browser window and its preview or IPTC window (global point).
void Browsergroesseaendern(Browserrec* browser, Point where);

void Browsersubgroesseaendern(Browserrec* browser, Point where);

void Browserpreviewscrollverschieben(Browserrec* browser);

// Corrects a requested browser window size (the stand-in keeps it).
void Browserverifywidthheight(Browserrec* browser, SInt32& width, SInt32& height);

void Browserfenstergroessesetzen(Browserrec* browser, SInt32 width, SInt32 height);

void Browserneuberechnung(Browserrec* browser);
