// The favourites of the browser window (Favourites.cpp): the folders of
// G_folderptr, at most 20, shown under the folder tree of every browser.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Adds the window's folder unless a favourite resolves to it; a 21st
// favourite is refused with a message.
void Browseraddfoldertofav(Browserrec* browser);

// Removes favourite `zeile`; the later ones move up.
void Browserremovefav(Browserrec* browser, SInt32 zeile);

// Scrolls the area by delta rows, held between 0 and the scroll bar's maximum.
void Browserfavscrollen(Browserrec* browser, SInt32 delta);

// Adds a dropped folder (G_folderptr) unless it is no folder, its directory
// id cannot be found or a favourite already resolves to it; a 21st is
// refused with a message. Then fits the area and redraws it.
void Browseraddfavspec(Browserrec* browser, const FSSpec& ordner);

// Draws favourite `index`, inverted when it is the window's folder or
// `hervorgehoben` (a drop target).
void Redrawonefavorite(Browserrec* browser, SInt32 index, bool hervorgehoben);

// Makes the favourites area tall enough for all favourites (leaving the
// folder tree at least 50 pixels), and draws the visible favourites.
void Favoritenhoeheanpassen(Browserrec* browser);
void Redrawfavorites(Browserrec* browser);

namespace pv::browser {
// The area's new height for `anzahl` rows of `zeile` pixels above a tree list
// `liste` pixels high.
SInt32 Favoritenhoeheberechnen(SInt32 hoehe, SInt32 liste, SInt32 zeile, SInt32 anzahl);
}  // namespace pv::browser
