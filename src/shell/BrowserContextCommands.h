// What the browser's contextual menu does: its submenus and codes, and the
// copying, moving, duplicating and aliasing of the selected entries.
//
// Every copy goes to a hidden temporary name beside its target and gets the
// target's name only when complete, so a failed copy leaves no half copy and
// an existing target as it was; an existing target is replaced only after
// the overwrite question said so. A move on the same file system renames;
// across file systems it copies, checks the copy and only then removes the
// original.
#pragma once

#include <string>
#include <vector>

#include "browser/BrowserSelection.h"
#include "foundation/Aliases.h"
#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/ui/Menus.h"
#include "shell/ContextMenus.h"

struct Browserrec;

// The copy (verschieben false) or move of the selected entries into a
// folder the user chooses.
void Docopymovefiles(Browserrec* browser, SInt16 verschieben);

namespace pv::shell::context {

// Copies (or moves) the item into the folder (its vRefNum and its own
// directory id in parID) under the name. An existing target is replaced
// only with `ersetzen`; a folder is never replaced (dupFNErr). The
// original of a move is removed only after the copy is complete.
OSErr Dateikopieren(const FSSpec& quelle, SInt16 volume, SInt32 ordner, const Str255& name, bool verschieben,
                    bool ersetzen);
// The same from one POSIX path to another.
OSErr Dateikopierenpfad(const std::string& von, const std::string& nach, bool verschieben, bool ersetzen);
// Asks for the number of numbered copies (dialog 4024), kept in "browser
// copy count" and held to 2 to 1000 before and after; false when cancelled.
bool Kopienanzahlfragen();
// An alias of the entry, a symbolic link to it: beside it (daneben) or in
// the folder (volume, its directory id), named with the entry's name, a
// blank and program string 1003 (from the second attempt on also a blank
// and the attempt number, at most 100 attempts), never over an existing
// item. `ergebnis` gets the alias.
OSErr Aliasdateierzeugen(const FSSpec& eintrag, bool daneben, SInt16 volume, SInt32 ordner, FSSpec* ergebnis = nullptr);
// Name i (1 to 999) of a series of numbered copies: three digits before
// the last full stop, or at the end ("holiday.jpg", 2: "holiday002.jpg").
Str255 Nummeriertername(const Str255& name, SInt32 i);
std::string Nummeriertername(const std::string& name, SInt32 i);
// Name attempt l of a duplicate in place: base name, a blank and the word,
// for l > 1 a blank and l, then the extension ("a.jpg": "a copy.jpg",
// "a copy 2.jpg").
Str255 Duplikatname(const Str255& name, const Str255& wort, SInt32 l);
// The same on names as they are on disk (UTF-8, any script and length).
std::string Duplikatname(const std::string& name, const std::string& wort, SInt32 l);
// A duplicate of the entry in its own folder under the first free name of
// Duplikatname with program string 920 (at most 100 attempts), its whole
// name taken from the disk; `ergebnis` gets its path.
OSErr Duplikatanlegen(const FSSpec& eintrag, std::string* ergebnis = nullptr);

// Helpers of the menu's build.
bool Browserumzugsordnerpfad(AliasHandle alias, std::string& pfad);
void Programmeanhaengen(MenuRef menu, Kontexttabelle& tabelleb);
void Dateifunktionenmenue(MenuRef menu, Browserrec* browser);
void Auswahlliste(Browserrec* browser, const std::vector<Browsereintraginfo>& gewaehlt, AEDesc& auswahl);
bool Browserzweitschirm();
bool Browservorschauaufzweitschirm(Browserrec* browser);

}  // namespace pv::shell::context
