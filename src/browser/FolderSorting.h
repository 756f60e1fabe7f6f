// Sorting files into folders, new folders and renaming. Until they are built
// their routines are stand-ins (BrowserContextCommandStandIns.cpp,
// BrowserContextStandIns.cpp, BrowserKeyStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

void Browserdosort(Browserrec* browser);

void Browserneuersortordner(Browserrec* browser);

void Browserneuerordner2(Browserrec* browser, Handle ordner);

void Browserfolderrename(Browserrec* browser, Handle ordner);

// Renames the file after asking for the new name; the FSSpec follows
// the file. The stand-in answers unimpErr and leaves the file alone.
OSErr Browserfilerename(FSSpec& datei);

void Browserneuerordner(Browserrec* browser);
