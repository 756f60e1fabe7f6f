// Copying, moving and aliasing dropped browser entries into a folder: the
// work behind drops on the browser, the batch window and folder views and
// behind the browser's copy and move commands.
//
// The drag handler turns the dropped block of browser entries into a list of
// `Abgelegtereintrag` and calls `Dragcopy` with it.
//
// What is kept safe: a folder at the target is never replaced (alerts 92 and
// 93 of list 400 and the item is skipped); an existing file only after the
// overwrite question; a copy is written under a hidden name, checked by size
// and only then takes its name, so a failed copy leaves the source and no
// half file; the original of a move across file systems goes only once its
// copy is complete. A file's THM and XMP side files go with it, but only
// once the file itself has moved or been copied.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Browserrec;

// The fields of a dropped browser entry that the copy uses.
struct Abgelegtereintrag {
    SInt16 Art = 0;  // 0 file, 1 folder
    Str63 Name;
    SInt16 Vrefnum = 0;
    SInt32 Parid = 0;
    SInt32 Datengroesse = 0;
    SInt32 Resourcegroesse = 0;
    OSType Creator = 0;
    OSType Dateityp = 0;
};

// Modes of Dragcopy: 0 moves, 174 makes alias files, every other value copies
// (a drop uses 155, the menu and key commands 1 or 4).
inline constexpr SInt16 kDragcopyMove = 0;
inline constexpr SInt16 kDragcopyAlias = 174;

// Copies, moves or aliases the entries into the folder (zielvolume, its
// directory id zielordner), asking before an existing file is replaced;
// answer 2 of the question stops the rest, and so does a failed copy. A move
// within one file system renames; across file systems it copies, checks and
// removes. `browser` (may be nil) is the browser whose selection is cleared
// after a copy.
void Dragcopy(const std::vector<Abgelegtereintrag>& eintraege, SInt16 modus, SInt16 zielvolume, SInt32 zielordner,
              Browserrec* browser);

// Moves one file or folder into the target's folder (its vRefNum and parID)
// on the same file system, under `name` when `namegesetzt`, else under its
// own full name. An item of that name in the folder is deleted first only
// when it is a file and the first attempt met it; a folder never is. A file
// moved into the numbering folder (named like program string 953) is
// numbered. On success `ziel` names the moved item; a failure is reported
// with the item's name.
bool Movefileonsamevolume(const FSSpec& quelle, FSSpec& ziel, const HFSUniStr255& name, bool namegesetzt);

// Makes `aliasdatei` an alias file of `datei`: its type and creator, one
// 'alis' resource 0 named "Pixvane Alias" and the alias flag.
bool Aliasdateierzeugen(const FSSpec& datei, const FSSpec& aliasdatei);

namespace pv::dropcopy {

// The name a side file gets beside a file given the chosen name: the
// characters after the name's last full stop become `endung` ("Party.CR2",
// "thm": "Party.thm"); a name without a full stop gets one and `endung`.
std::u16string Seitendateiname(const std::u16string& name, const std::u16string& endung);

namespace detail {
// The overwrite question's answer: 0 go on (under `name` when `namegesetzt`),
// 1 skip, 2 stop, 3 delete the source.
struct Frageantwort {
    SInt16 antwort = 1;
    std::u16string name;
    bool namegesetzt = false;
};
using Frage = std::function<Frageantwort(const FSSpec& quelle, const FSSpec& ziel)>;
// While it exists, the question is answered by `frage` instead of the
// browser's overwrite dialog (tests).
class ScopedFrage {
public:
    explicit ScopedFrage(Frage frage);
    ~ScopedFrage();
    ScopedFrage(const ScopedFrage&) = delete;
    ScopedFrage& operator=(const ScopedFrage&) = delete;

private:
    Frage vorher_;
};
}  // namespace detail
}  // namespace pv::dropcopy
