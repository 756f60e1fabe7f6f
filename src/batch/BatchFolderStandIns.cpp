/*
 * Takes requests to set a batch window's folder, logs them and tells the user that the command is
 * not available; no line here writes to the batch record.
 */
#include "batch/BatchLists.h"

#include <string>

#include "records/BatchRecords.h"
#include "foundation/NotAvailable.h"
#include "foundation/StandInCallLog.h"

void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner) {
    pv::standins::NotBuilt("Mffoldersetzen", "Batch Convert Folder", mf, {ordner.parID});
}

void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner, bool quelle) {
    // An empty name ends the call before anything is logged or shown.
    if (ordner.name.length() == 0) return;
    pv::standins::RecordCall(pv::standins::Call{
        "Mffoldersetzen", mf && mf->Dialog ? GetDialogWindow(mf->Dialog) : nullptr, mf, quelle ? 1 : 0,
        std::to_string(ordner.vRefNum) + "," + std::to_string(ordner.parID) + "," + ordner.name.str(), false});
    Befehlnichtverfuegbar(Str255("Batch Convert Folder"));
}
