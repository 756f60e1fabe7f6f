/*
 * Logs the size asked for and resizes nothing; the last argument is dropped.
 */
#include "batch/BatchWindow.h"

#include <string>

#include "records/BatchRecords.h"
#include "platform/ui/Dialogs.h"
#include "windows/WindowStandIns.h"

void Mehrfachfenstergroessesetzen(Mfrec* mf, SInt32 width, SInt32 height, SInt32) {
    // Width goes in as a number, height as text (300 becomes "300"); a nil mf gives a nil window.
    pv::standins::RecordCall(pv::standins::Call{"Mehrfachfenstergroessesetzen",
                                                mf ? GetDialogWindow(mf->Dialog) : nullptr, mf, width,
                                                std::to_string(height), false});
}
