// Exports of browser files and renaming them. Until they are built their
// routines are stand-ins (BrowserContextCommandStandIns.cpp,
// ShellMenuStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

void Export_idvd(Browserrec* browser, SInt16 art);

void Browserjalbum(Browserrec* browser);

void Browserupload(Browserrec* browser);

// Renames the selected files and folders by the rename dialog's pattern
// (RenameFiles.cpp) and re-reads the browser.
void Browserrenamefiles(Browserrec* browser);
