// The folder tree of a source folder mirrored into a destination folder (the
// browser's crop command lists every file of the tree as a pair: where it is
// and where its result goes), and a folder copied with everything in it (the
// browser's copy command and the copying of dropped entries).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Walks the folder (volume, folder id) depth first, in catalog index order.
// Every file adds a pair at index `anzahl`: its FSSpec to `quellen`,
// the same name in the destination folder (zielvolume, zielordner) to
// `ziele`; `anzahl` grows by one. Every subfolder is made again, empty, in
// the destination under its full name, and walked into the new folder; a
// subfolder that cannot be made there (its name exists) is skipped with all
// it holds. The walk ends when `kapazitaet` pairs are filled: the lists are
// never written past that. A folder made by this walk is never walked
// itself, so a destination inside the source does not recurse.
void Prvenumerate(SInt16 volume, SInt32 ordnerid, FSSpec* quellen, FSSpec* ziele, SInt32& anzahl, SInt32 zielordner,
                  SInt16 zielvolume, SInt32 kapazitaet);

// Copies the file or folder `quelle` (a folder with everything in it, both
// forks, Finder information and the sidecars of everything inside) into the
// folder `ziel` (its vRefNum and, in parID, the folder's own id; the name is
// not used). The copy is made under a hidden name and takes its place only
// when complete, so a failed copy leaves nothing behind and the source as it
// was. A file of the same name in the folder is replaced; a folder of that
// name never is (the copy fails). True when the copy succeeded; nothing is
// reported to the user here.
bool Prvcopyfolderwithcontent(FSSpec quelle, FSSpec ziel);
