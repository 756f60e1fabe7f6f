// File commands on the browser's selection (FileCommands.cpp): every
// command number runs through `Jpegsubmenu`, which asks the command's
// parameters once and then works with a progress dialog whose stop button
// ends the run after the current entry. Numbers 0, 5, 13 to 19, 27 to 29,
// 39 to 43 and those above 63 are unassigned: an empty progress loop that
// touches no file. The per-file work of the date, metadata, EXIF,
// resolution and IPTC replacement commands is in DateCommands,
// MetadataTransfer, ExifCommands, ResolutionCommands and IptcReplace.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

struct Prozentdialogrec;

// Runs command `befehl` (1 to 63) on the selected entries: on each selected
// file, and on each visible file inside selected folders (after alert 543,
// whose button 2 ends the command, and with message 201 counting the files
// handled at the end). `art` and `daten` are not used.
void Jpegsubmenu(Browserrec* browser, SInt16 befehl, SInt16 art, void* daten);
// The same with the ICC profile (`laenge` bytes) that command 48 embeds.
void Jpegsubmenu(Browserrec* browser, SInt16 befehl, const void* profil, SInt32 laenge);

// Adds the number of files of a folder and its subfolders to `anzahl`.
void Dateienzaehlen(SInt16 volume, SInt32 ordner, SInt32& anzahl);

// Runs the command on every file of the folder and its subfolders; the
// counts, the stop flag and the running index are shared with the caller.
void Ordnerbefehlausfuehren(SInt16 volume, SInt32 ordner, SInt32 befehl, SInt32& erledigt, bool& stop,
                            Prozentdialogrec* fortschritt, SInt32 gesamt, SInt32& laufindex);

// Puts the selected entries' full paths, one a line, on the clipboard as
// 'FILE', 'utf8' and 'TEXT'; a beep when nothing is selected.
void Browserdateienkopieren(Browserrec* browser);
// Copies the files whose paths the clipboard holds as 'FILE' (Browserdateienkopieren)
// into the browser's folder; false when it holds none.
bool Browserdateieneinsetzen(Browserrec* browser);

void Browseriptcfindandreplace(Browserrec* browser);

void Browseriptcmultiplefindandreplace(Browserrec* browser);

#include <string>
namespace pv::browserfiles::detail {
// The last run of a command on browser files: "routine(number)" (the
// command number, rotation kind or 0), for tests that check which command
// a menu item or key reached.
const std::string& Letzterlauf();
void Laufmerken(const char* routine, SInt32 zahl);
}  // namespace pv::browserfiles::detail
