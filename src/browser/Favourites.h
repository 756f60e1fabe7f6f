// The favourites of the browser window. Until they are built their routines
// are stand-ins (BrowserContextCommandStandIns.cpp,
// BrowserEventStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

void Browseraddfoldertofav(Browserrec* browser);

void Browserremovefav(Browserrec* browser, SInt32 zeile);

void Browserfavscrollen(Browserrec* browser, SInt32 delta);

// Adds a dropped folder to the favourites (G_folderptr) unless it is no
// folder, its directory id cannot be found, a favourite already resolves to
// it or all places are taken; then fits the area and redraws it.
void Browseraddfavspec(Browserrec* browser, const FSSpec& ordner);

// Draws favourite `index`, highlighted as a drop target or plain. Not built
// yet: records its call (number: the index; text: "1" highlighted, else "0").
void Redrawonefavorite(Browserrec* browser, SInt32 index, bool hervorgehoben);

// Makes the favourites area tall enough for all favourites, and redraws it.
// Not built yet: they record their calls.
void Favoritenhoeheanpassen(Browserrec* browser);
void Redrawfavorites(Browserrec* browser);
