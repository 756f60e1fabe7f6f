// Catalogue sheets: the images of a folder printed as small pictures. Until
// they are built their routines are stand-ins
// (BrowserContextCommandStandIns.cpp, PrintingMenuStandIns.cpp): each records
// its call in the stand-ins' call log and does the least that is sound; a
// command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Prints a catalog sheet of a folder (asked for when `folder` is nil).
void Katalogdrucken(SInt32 mode, const FSSpec* folder, SInt32 flags, void* list);

// Prints a catalogue (or the images) of the folder.
void Katalogdrucken(SInt16 art, const FSSpec& ordner, SInt16 flag, void* daten);
