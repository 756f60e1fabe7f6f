// The folder tree list of the browser window. Until they are built their
// routines are stand-ins (BrowserContextCommandStandIns.cpp,
// BrowserContextStandIns.cpp, BrowserEventStandIns.cpp): each records its
// call in the stand-ins' call log and does the least that is sound; a command
// of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;

void Browserrefreshfolderliste(Browserrec* browser);

// The folder row under the local point: its folder (nil when none), its
// special-row flags and row-kind flags (the stand-in: nil).
Handle Browserordnerhdlholen(Browserrec* browser, Point lokal, bool& sonderzeile, bool& zeilenart);

// The file specification of a folder row's folder.
bool Browserordnerspec(Handle ordner, FSSpec& spec);

void Browserlistescrollen(Browserrec* browser, SInt32 delta);

void Redrawbliste(Browserrec* browser);

// In the folder tree lists of all browsers, removes the folder's row
// (`entfernen`) or marks it for re-reading. Not built yet: records its call.
void Browserinvalordner(const FSSpec& ordner, bool entfernen);
