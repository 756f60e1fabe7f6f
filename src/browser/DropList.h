// The drop list of the browser window (DropList.cpp): up to 999 files
// collected in the strip above the status line, in the user's order.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Browserrec;

// Show and hide the drop area (hiding empties the list).
void Browserremovedrop(Browserrec* browser);
void Browseradddrop(Browserrec* browser);

// Renews the drop numbers of the grid's entries and redraws those changed.
void Refreshdropindexes(Browserrec* browser);

// Inserts a file into the drop list at `position` (clamped to the list) and
// advances the position past it; a file already in the list takes nothing,
// a 1000th is refused with a message.
void Insertintodropliste(Browserrec* browser, const FSSpec& datei, OSType typ, OSType creator, SInt32 datenlaenge,
                         SInt32 resourcelaenge, SInt32& position);

// Moves the selected drop-list items, in their order, to `position` (counted
// in the list as it was).
void Resortdropliste(Browserrec* browser, SInt32 position);

// Draws the drop area; one item.
void Redrawdrop(Browserrec* browser);
void Dropitemausgeben(Browserrec* browser, SInt32 index);

// The whole-list commands: slide show, catalog sheet, rename by pattern (the
// batch's rename dialog: not available yet), links to the files in a chosen
// folder named "001 name alias" in list order.
void Browserviewdropinslideshow(Browserrec* browser);
void Browserrenamedrop(Browserrec* browser);
void Browsersavedrop(Browserrec* browser);
void Browsercatalogdrop(Browserrec* browser);

// Removing the selected items; whether any is selected.
void Browserremoveselecteddropitems(Browserrec* browser);
bool Dropitemsselected(Browserrec* browser);

// The global file list from the drop list, in its order.
void Droplisteindateiliste(Browserrec* browser);

// Re-reads every browser that shows a folder holding a drop item.
void Browserrenamedropaktualisieren(Browserrec* browser);

// Drop item n (from 0) of the browser's drop area in drop-list order; false
// past the end.
bool Browserdropeintragholen(Browserrec* browser, SInt32 n, FSSpec& spec);

// A click in the drop area: select (Shift: the range from the first
// selected, Command: toggle), a double click opens, a press drags.
void Klickindropliste(Browserrec* browser, Point punkt, const EventRecord& event);

namespace pv::browser {
// The name of the link to item i: its number (at least three digits), the
// file's name and the word, with " n" from the second attempt; a long
// file name is cut so that the whole stays within 255 bytes.
std::string Dropaliasname(SInt32 i, const std::string& name, const std::string& wort, SInt32 versuch);
}  // namespace pv::browser
