// The favourites of the browser window. Until they are built their routines
// are stand-ins (BrowserContextCommandStandIns.cpp,
// BrowserEventStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

void Browseraddfoldertofav(Browserrec* browser);

void Browserremovefav(Browserrec* browser, SInt32 zeile);

void Browserfavscrollen(Browserrec* browser, SInt32 delta);
