// The save dialog: the system's put-file dialog with the program's own area
// below the browser (save-format popup, Options button, the save check
// boxes and, for an image with a selection, the selection/whole-image
// radio pair). The typed name and the chosen format are kept in step: a
// chosen format replaces the name's extension, and (when the user wants it)
// a typed extension chooses the matching format. The chosen save code is
// left in the setting "save format selection".
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;

// Dialog kinds: 0 an image window, 1 a layout, 3 a storyboard file, 4 a
// storyboard's images in a chosen format (no image), 5 the file list as
// text, 6 a contextual-menu command, 7 the web export's JPEG copy. Only 0 and
// 4 get the program's area.
inline constexpr SInt16 kWebexportSaveKind = 7;

struct Speicherdialogdaten {
    SInt32 art = 0;
    SInt32 ersteritem = -1;        // item before the first item of the area; -1 until added
    bool nurauswahl = false;
    SInt16 auswahlbreite = 0;
    SInt16 auswahlhoehe = 0;
    bool mitauswahl = false;       // the area with the selection radio buttons is in use
    DialogRef dialog = nullptr;
    const FSSpec* startordner = nullptr;  // the start folder, nil for the system's default
    bool startordnergesetzt = false;
    bool splittenerlaubt = false;
    Bildrec* bild = nullptr;
    bool gestartet = false;        // the start message turned "save format selection" into a position
};

// Runs the dialog. In: `spec` the default name (its folder is not used),
// `unicodename` the default name when `unicodeflag` is non-zero, `start`
// a file whose volume and parent folder name the folder to open in (nil:
// the system's default). Out on Save (true): the chosen folder and the short
// form of the name in `spec` ("tmp unicode" when it has none), the full name
// in `unicodename`, `unicodeflag` 1, `nurauswahl` (kinds 0 and 4).
// `splittenerlaubt` false disables the tile controls and clears "save do
// split".
bool Dateinameeingeben(Bildrec* bild, FSSpec& spec, HFSUniStr255& unicodename, SInt32& unicodeflag, SInt16 art,
                       bool& nurauswahl, const FSSpec* start, bool splittenerlaubt);

// Whether the save code at a popup position has an options dialog.
bool Saveoptionenavailable(SInt16 position);
// Enables the Options item by Saveoptionenavailable; with a non-zero split
// item and `splittenerlaubt`, enables both split items unless the code
// cannot be split (1, 8, 15, 17, 18, 44: both disabled, "save do split" 0,
// the split item unchecked).
void Dospeicheroptionenaktualisieren(DialogRef dialog, SInt16 optionenitem, SInt16 position, SInt16 splititem,
                                     SInt16 splitsettingsitem, bool splittenerlaubt);
// The own extension (without a dot) of the save code at a popup position;
// empty when the code is outside 1 to 84 or has none.
void Endungfuerformatholen(SInt16 position, Str255& endung);

namespace pv::savedialog {
// The name logic of the dialog, usable without a dialog (names in Mac Roman):
// the name with its extension replaced by the own extension of the format
// at `position` ("StartupScreen" and "apple-touch-icon.png" for the formats
// whose own extension is that name).
Str255 NameMitEndung(const Str255& name, SInt16 position);
// The popup position that a name's extension stands for, or -1: the first
// position listing it, unless the current position lists it too.
SInt16 Formatausendungsuchen(const Str255& name, SInt16 aktuelleposition);
// The same two on a Unicode name, whose characters above 255 count as
// blanks for finding the extension and are kept in the result.
std::u16string NameMitEndung(const std::u16string& name, SInt16 position);
SInt16 Formatausendungsuchen(const std::u16string& name, SInt16 aktuelleposition);
// The short form of a chosen name for an FSSpec: its Mac Roman
// form of at most 31 characters (a longer one keeps its extension and loses
// the end of its base), "tmp unicode" when the name has no Mac Roman form.
Str31 Kurzname(const HFSUniStr255& name);
}  // namespace pv::savedialog
