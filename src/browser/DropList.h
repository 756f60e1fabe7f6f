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

// Inserts a file into the drop list at `position` (clamped to the list) and
// advances the position past it; a file already in the list, or a list of
// 999 items, takes nothing. Then the drop area is redrawn.
void Insertintodropliste(Browserrec* browser, const FSSpec& datei, OSType typ, OSType creator, SInt32 datenlaenge,
                         SInt32 resourcelaenge, SInt32& position);

// Moves the selected drop-list items, in their order, to `position` (counted
// in the list as it was).
void Resortdropliste(Browserrec* browser, SInt32 position);

void Redrawdrop(Browserrec* browser);

void Browserviewdropinslideshow(Browserrec* browser);

void Browserrenamedrop(Browserrec* browser);

void Browserremoveselecteddropitems(Browserrec* browser);

void Browsersavedrop(Browserrec* browser);

void Browsercatalogdrop(Browserrec* browser);

// Drop item n (from 0) of the browser's drop area in drop-list order; false
// past the end (the stand-in: there are none).
bool Browserdropeintragholen(Browserrec* browser, SInt32 n, FSSpec& spec);
