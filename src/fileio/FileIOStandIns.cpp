// The loader's start-up state.
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"

void Init_lade_ostypen() { G_anfdateiptr = nullptr; }
