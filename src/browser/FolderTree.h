// The folder tree list of the browser window: its rows, their drawing and
// scrolling, and keeping the rows of every browser in step with the folders.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;

void Browserrefreshfolderliste(Browserrec* browser);

// The folder row under the local point: its folder (nil when none), its
// special-row flags and row-kind flags.
Handle Browserordnerhdlholen(Browserrec* browser, Point lokal, bool& sonderzeile, bool& zeilenart);

// The FSSpec of a folder row's folder.
bool Browserordnerspec(Handle ordner, FSSpec& spec);

void Browserlistescrollen(Browserrec* browser, SInt32 delta);

void Redrawbliste(Browserrec* browser);

// The row height of the folder tree list (the list font's height plus 2, at
// least 18) and the text baseline within a row.
SInt32 Blistehoehe(Browserrec* browser, SInt32& grundlinie);

// Draws folder tree row `zeile` (an index in the browser's rows) at visible
// place `position`, highlighted as a drop target or plain.
void Drawblisteitem(Browserrec* browser, SInt32 zeile, SInt32 zeilenhoehe, SInt32 grundlinie, bool hervorgehoben,
                    SInt32 position, bool nurdreieckundicon);

// In the folder tree lists of all browsers, removes the folder's row
// (`entfernen`) or marks it for re-reading.
void Browserinvalordner(const FSSpec& ordner, bool entfernen);

// The folder tree's widths for its horizontal bar, and keeping the shown
// folder's row in view.
void Blistegetcurandmaxwidth(Browserrec* browser, SInt32& sichtbar, SInt32& breiteste);
void Browserblisteautoscroll(Browserrec* browser);

#include <cstddef>
#include <string>
namespace pv::browser {
// Reads a row's subfolders: mode 2 only finds out whether there is one;
// modes 0 and 1 insert rows (1 skips names already present).
OSErr Unterordnereinlesen(Browserrec& b, std::size_t anker, SInt32 modus, bool& hatunterordner);
// Inserts the row of the folder at `pfad` among the direct children of row
// `anker` at its place in name order (kind `art`: 1 a subfolder read, 10 a
// folder just made; `etikett` its label). False when the folder is gone.
bool Ordnerzeileeinfuegen(Browserrec& b, std::size_t anker, const std::string& pfad, SInt32 art, SInt32 etikett);
// The top-level rows (mount points, desktop folders, the special row) and
// the rows along the path to a folder.
void Ordnerlisteaufbauen(Browserrec& b);
void Ordnerpfadoeffnen(Browserrec& b, SInt32 dirID);
// Collapses (`auf` false) or expands the row of the shown folder when it
// has subfolders; true when rows were removed or inserted.
bool Blisteaufzuklappen(Browserrec& b, bool auf);
// Inserts the subfolder rows of the shown folder's row when it has a row
// and no rows are shown under it; true when rows were inserted.
bool Blisteunterordnerzeigen(Browserrec& b);
// The idle step's look at rows not yet read: at most 10 per call.
void Blisteidle();
}  // namespace pv::browser
