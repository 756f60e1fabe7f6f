// The batch window's source and target lists: entry points for the rest of
// the program.
#pragma once

#include <functional>

#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Mfrec;

// Selects every row of the source list.
void Mehrfachselectall(Mfrec* mf);
// Re-reads one side's folder into its list (source side when `quelle`).
void Seiteneulesen(Mfrec* mf, bool quelle);

// Makes the folder (`ordner`: volume, parent folder id and name) the source
// folder of the window (`quelle`) or its target folder; the path popup is
// rebuilt and the list read. An empty name does nothing. Without `quelle`
// the focused side takes it.
void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner);
void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner, bool quelle);

// A folder's own name by its id (empty when it cannot be found).
void Prvgetfoldername(SInt16 vrefnum, SInt32 ordnerid, Str255& name);

namespace pv::batch {
// Test hook: told of every Mffoldersetzen call with a name before it acts
// (nil turns it off).
void SetFolderSetObserverForTesting(std::function<void(Mfrec*, const FSSpec&, bool quelle)> beobachter);
}  // namespace pv::batch
