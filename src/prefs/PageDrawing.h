// The drawing procedures of preference page items that the program draws
// itself: colour swatches, folder and file paths, text boxes, link texts and
// the library version. A page installs them when its items are appended;
// each reads the setting it shows when it draws, so it always shows the
// current value, and none changes a setting.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"

// Draws 'TEXT' resource `id` wrapped into the rectangle in the interface
// font at size 9 (the rectangle erased first); nothing when the resource is
// missing.
void Genevatextboxausgeben(const Rect& box, SInt16 id);

namespace pv::prefs {

// Colour swatches: HP-GL pen j (page 6, item 6 + 3 + 3j), Lotus colour j
// (page 8, item 6 + 3 + 2j), the slideshow's two colours (page 16).
void Pencolouruseritem(DialogRef dialog, DialogItemIndex item);
void Importcolouruseritem(DialogRef dialog, DialogItemIndex item);
void Slideshowcolour1useritem(DialogRef dialog, DialogItemIndex item);
void Slideshowcolour2useritem(DialogRef dialog, DialogItemIndex item);

// Paths of aliases: the move folders of pages 29, 36 and 37 (the page shown
// decides the first slot), the external editors of page 69, and the single
// folders of pages 15, 18, 35 and 43.
void Movefolderuseritem(DialogRef dialog, DialogItemIndex item);
void Externaleditoruseritem(DialogRef dialog, DialogItemIndex item);
void Scratchfolderuseritem(DialogRef dialog, DialogItemIndex item);
void Slideshowfolderuseritem(DialogRef dialog, DialogItemIndex item);
void Browserselecteduseritem(DialogRef dialog, DialogItemIndex item);
void Photolibraryuseritem(DialogRef dialog, DialogItemIndex item);
void Slideshowsounduseritem(DialogRef dialog, DialogItemIndex item);

// The text boxes of page 12 ('TEXT' 401 and 403) and the link texts of
// page 22 (strings 4 and 3 of list 3400, blue and underlined).
void Textbox401useritem(DialogRef dialog, DialogItemIndex item);
void Textbox403useritem(DialogRef dialog, DialogItemIndex item);
void Link1useritem(DialogRef dialog, DialogItemIndex item);
void Link2useritem(DialogRef dialog, DialogItemIndex item);

// The library version box of page 11: "Version: " and the JPEG library's
// version text, below it the library's notice after its label.
void Libraryversionuseritem(DialogRef dialog, DialogItemIndex item);

// The slot of the move folder a path item of page `page` shows (-1: none).
SInt32 MoveFolderSlot(SInt32 page, SInt16 item);

}  // namespace pv::prefs
