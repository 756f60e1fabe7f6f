// Sorting files into folders, new folders and renaming (FolderSorting.cpp).
// Typed names pass the file-name check (platform/files/NameCheck.h).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;
struct Browserdateirec;

// Moves the selected files whose names end in digits into folders named
// after the part before the digits (without the extension, cut to "browser
// sort compare length", trailing "_" and "-" removed), for every such stem
// that at least "browser sort min count" of them share; an existing folder
// of that name is used. The first error is alerted and ends the run.
void Browserdosort(Browserrec* browser);

// Makes the numbering folder (program string 953) in the shown folder;
// nothing is shown when it cannot be made (it exists already).
void Browserneuersortordner(Browserrec* browser);

// A folder with a name asked in dialog 463 inside the folder of a folder
// tree row, the selection moved into it when check box 5 says so.
void Browserneuerordner2(Browserrec* browser, Handle ordner);

namespace pv::browser {
// The name dialog 463 proposes: what the full names of the first 50
// selected entries begin with (whole characters), trailing "_" and "-"
// removed.
std::string Neuerordnervorschlag(const Browserrec& browser);
}  // namespace pv::browser

// Renames the folder of a folder tree row through dialog 465.
void Browserfolderrename(Browserrec* browser, Handle ordner);

// Renames the file through dialog 4023 (no replacing); the FSSpec follows
// the file. 0 when renamed, userCanceledErr when cancelled, else the error
// (alerted).
OSErr Browserfilerename(FSSpec& datei);

// Makes an untitled folder (program string 644, then with " 2", " 3", ...)
// in the shown folder, selects its entry and opens the name field on it.
void Browserneuerordner(Browserrec* browser);

// The shown folder's folder tree row reads its subfolders again after the
// entry's folder was made in it.
void Neuerordnerzeile(Browserrec* browser, const Browserdateirec* eintrag);
