// Renaming files chosen elsewhere (the browser's selection, its drop list):
// the rename dialog over their names, then on OK batch function 35 over a
// batch list of the same files in the same order.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

namespace pv::batch {

struct Umbenennendatei {
    FSSpec spec;                  // the file; after a rename, the file under its new name
    HFSUniStr255 lang{};          // its long name when `langda`
    bool langda = false;
    bool ordner = false;
    UInt32 erstellt = 0;          // creation date, local seconds since 1904
    SInt32 datenlaenge = 0, resourcelaenge = 0;
    OSType typ = 0, creator = 0;
};

// Fills the long name and the creation date of a file from the file system.
void Umbenennendateilesen(Umbenennendatei& datei);
// Runs the dialog and, after OK, the renaming. False when the user
// cancelled (nothing renamed).
bool Dateienumbenennen(std::vector<Umbenennendatei>& dateien);
// The rename dialog over the files' names alone; true on OK.
bool Umbenennenfragen(const std::vector<Umbenennendatei>& dateien);

// The camera download's renaming: the pattern file `muster` is loaded, then
// each file is renamed with a run state of its own (its counter carried in
// "rename global index" when "rename use global index" is on), its side
// files with it; the FSSpecs follow the files.
void Kameradateienumbenennen(std::vector<FSSpec>& dateien, const Str255& muster);

}  // namespace pv::batch
