// Folder history of a browser window, the application's remembered folder
// positions, and the simple list: the files a browser's selection stands for.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "records/BrowserRecords.h"

// Records a folder in the window's history (every folder scan calls it).
void Verlaufergaenzen(Browserrec* browser, SInt16 volume, SInt32 dirID);

// Remembers a folder's first visible row and column count.
void Setfolderposition(SInt16 volume, SInt32 dirID, SInt32 firstRow, SInt32 columns);
// True with the remembered values when the folder is in the table and
// "browser remember folder position" is on; outputs untouched otherwise.
bool Getfolderposition(SInt16 volume, SInt32 dirID, SInt32& firstRow, SInt32& columns);

// One file of a simple list: its FSSpec, the index of the selected
// entry it stands for and that entry (-1 and nil for a file found inside a
// selected folder), and the next node.
struct Simplelisteintrag {
    FSSpec Dateispec{};
    SInt32 Eintragindex{-1};
    Browserdateirec* Eintragzeiger{};
    Simplelisteintrag* Naechsterknoten{};
};

// Builds the simple list of the browser's selection (list and count start
// from nil and 0); new nodes go in front, so the list is in reverse order of
// discovery. Folders are walked with their subfolders; symbolic links to
// folders are not followed, names beginning with "." are left out.
void Simplelisterzeugen(Browserrec* browser, Simplelisteintrag*& list, SInt32& count);
// Adds the files of a folder and its subfolders to a simple list.
void Enumeratesimplelist(SInt16 volume, SInt32 dirID, Simplelisteintrag*& list, SInt32& count);
// Frees every node; the list is nil afterwards.
void Simplelistfreigeben(Simplelisteintrag*& list);
