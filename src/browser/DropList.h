// The drop list of the browser window. Until they are built their routines
// are stand-ins (BrowserContextCommandStandIns.cpp,
// BrowserContextStandIns.cpp): each records its call in the stand-ins' call
// log and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

void Browserremovedrop(Browserrec* browser);

void Browseradddrop(Browserrec* browser);

void Refreshdropindexes(Browserrec* browser);

void Redrawdrop(Browserrec* browser);

void Browserviewdropinslideshow(Browserrec* browser);

void Browserrenamedrop(Browserrec* browser);

void Browserremoveselecteddropitems(Browserrec* browser);

void Browsersavedrop(Browserrec* browser);

void Browsercatalogdrop(Browserrec* browser);

// Drop item n (from 0) of the browser's drop area in drop-list order; false
// past the end (the stand-in: there are none).
bool Browserdropeintragholen(Browserrec* browser, SInt32 n, FSSpec& spec);
