// The dialogs of the open road: the open dialog with its format popup, item
// filter and preview panel; the raw-import question for a file that no
// reader took; the offer to install a filter plug-in opened like an image.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

struct Dateiauswahlrec;

// Lets the user choose a file. Kind 1 is the open dialog (several files may
// be chosen: the first comes back, the others go into the input queue as
// files without type); kind 2 chooses one file or folder and its own area
// edits the slide show's order and a number, which comes back in `wert`
// (kind 1 sets `wert` to 1). Afterwards `datei.gewaehlt` says whether a file
// was chosen, `datei.datei` names it and `name` holds its name.
void Dateizumladenauswaehlen(Dateiauswahlrec& datei, SInt16 art, SInt32& wert, Str63& name);

// Shows the first bytes of a file that no reader took and asks whether to
// read the data as raw samples; true when the user asked for it. While a
// script, a silent message routing or the convert-one-file event runs, it
// records "Unknown file format" where that caller reads its result instead.
Boolean Unbekanntesformat(const Str255& dateiname, Ptr puffer, SInt32 laenge);
// The drawing procedure of the question's dump area (dialog user item).
void Hexdumpzeichnen(DialogRef dialog, DialogItemIndex item);

// Offers to move a filter plug-in file into the user's plug-in folder.
void Pluginuebernehmen(const Str255& dateiname, const FSSpec& datei);

// The format name that string list 200 gives a file type ('JFIF' counts as
// JPEG); false and an empty name when none matches.
bool Formatnamenholen(OSType dateityp, Str255& name);

// Draws the preview of a file into `bereich` of the current port: the
// picture, its format name, size and modification date below it. False for
// a folder or a file that cannot be looked at.
bool Vorschauzeichnen(const FSSpec& datei, const Rect& bereich);

namespace pv::opendialog {
// The areas a preview panel is split into (local coordinates).
struct Vorschaubereiche {
    Rect bild;
    Rect text;
    Rect beschriftung;  // empty when the panel is 260 pixels high or less
};
Vorschaubereiche Vorschauaufteilen(const Rect& bereich);
// The left edge of dump column `spalte` (0 to 15) in an area whose inner
// left edge is `links`.
SInt16 Hexspaltelinks(SInt16 links, SInt16 spalte);
}  // namespace pv::opendialog
