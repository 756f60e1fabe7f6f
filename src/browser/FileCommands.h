// File commands on the browser's selection. Until they are built their
// routines are stand-ins (BrowserContextCommandStandIns.cpp,
// BrowserEditStandIns.cpp, ShellMenuStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

void Jpegsubmenu(Browserrec* browser, SInt16 befehl, SInt16 art, void* daten);

// Copies the selected entries' records to the clipboard ('FILE').
void Browserdateienkopieren(Browserrec* browser);

void Browseriptcfindandreplace(Browserrec* browser);

void Browseriptcmultiplefindandreplace(Browserrec* browser);
