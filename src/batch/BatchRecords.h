// The batch window record, as far as the window lookup and the update
// routing use it. This is batch conversion's own record: its issue completes
// it (the format choices, the file list, the drag state).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"

// One batch window; the records follow the dummy head G_anfmfptr through
// Naechstes (the record's last field).
struct Mfrec {
    DialogRef Mfdialog{};            // the batch window's dialog (a dialog is its window)
    ListHandle Quellliste{};         // the lists of dialog items 2 (sources) and 5 (targets)
    ListHandle Zielliste{};
    Mfrec* Naechstes{};
};

extern Mfrec* G_anfmfptr;  // dummy head of the batch windows
