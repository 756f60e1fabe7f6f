// The save-format popup shared by every place that lets the user pick a save
// format: the 84 formats sorted by name with their extensions, the formats
// switched off in the preferences hidden behind a last "show all" item.
// Building it also fills the position tables below.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Menus.h"
#include "prefs/SettingsRecords.h"  // kSaveformatCount

// The extensions of one save format: a count, then up to three extensions
// of at most five characters.
struct Endungenrec {
    SInt16 anzahl = 0;
    PString<5> endung[3];
};

// Popup position 1 to 84 -> save code (position 0 holds 0), and the
// extensions at each position. Filled by Formatmenueerzeugen.
extern SInt16 G_savefiltertransferarr[kSaveformatCount + 1];
extern Endungenrec G_savefilterendungarr[kSaveformatCount + 1];

// With `erzeugen` makes a new menu with that id and inserts it as a popup
// menu (stored in `menu`), else empties `menu`; then fills it and the tables.
void Formatmenueerzeugen(SInt16 menuid, MenuHandle& menu, bool alleanzeigen, bool erzeugen);
// Shows every hidden item and hides the last two (separator and "show all").
void Showallformats(MenuHandle menu);
// True when `item` is the menu's last item and reads program string 1225;
// then shows all formats.
bool Showallselected(MenuHandle menu, SInt16 item);
