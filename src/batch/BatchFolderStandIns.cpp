#include "batch/BatchLists.h"

#include "foundation/NotAvailable.h"

void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner) {
    pv::standins::NotBuilt("Mffoldersetzen", "Batch Convert Folder", mf, {ordner.parID});
}
