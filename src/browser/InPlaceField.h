// The in-place name and search field of the browser window. Until they are
// built their routines are stand-ins (BrowserContextCommandStandIns.cpp,
// BrowserEditStandIns.cpp, BrowserEventStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

void Browseraddeditfield(Browserrec* browser, SInt32 index);

// The browser's rename and comment field: whether it exists and has a
// selection; cut, copy, paste and clear its text.
bool Browsertextfeldvorhanden(Browserrec* browser);

bool Browsertextfeldselektion(Browserrec* browser);

void Browsertextfeldbefehl(Browserrec* browser, SInt32 befehl);  // 1 cut, 2 copy, 3 paste, 4 clear

// Ends the rename or search field (keeping its text when asked).
void Browserremoveeditfield(Browserrec* browser, bool behalten);
