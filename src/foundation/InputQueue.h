// The input queue of files and folders to open. Whatever reaches the
// application from outside (open-documents events, the command line, the open
// dialog, browser and slideshow commands) is appended here, and the main
// event loop takes the first entry whenever no event is waiting.
//
// The queue is the handle G_inhdl holding G_inanz entries one after another
// (records/Globals.h); the shell makes it with room for kInlisteStartplaetze
// entries at start-up.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Inlisteeintrag {
    FSSpec file;             // the file or folder to open
    SInt32 kind = 0;         // 1 a file, 2 a folder (others are kept and opened as neither)
    OSType eventType = 0;    // code handed over with an open request; '    ' when none
};

constexpr SInt32 kInlisteStartplaetze = 40;

// Adds an entry. Files join in name order (case and diacritical marks
// ignored; an equal name goes before the one already waiting); folders and
// other kinds, and any file added to an empty queue, go to the end. The
// handle grows by exactly one entry when it is full; when it cannot grow the
// error is reported and the entry dropped.
void Inlisteergaenzen(const FSSpec& file, SInt32 kind, OSType eventType);
