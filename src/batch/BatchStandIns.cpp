/*
 * Both routines record their call first, then act on the window itself.
 */
#include "batch/BatchWindow.h"

#include "records/BatchRecords.h"
#include "windows/WindowStandIns.h"

void Redrawmehrfach(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawmehrfach", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}

void Mehrfachschliessen(DialogRef dialog) {
    pv::standins::RecordCall(pv::standins::Call{"Mehrfachschliessen", dialog, nullptr, 0, {}, false});
    // The list head is never compared with dialog, so unlinking the first window needs no special
    // case.
    for (Mfrec* p = G_anfmfptr; p && p->Mfnaechster; p = p->Mfnaechster) {
        if (p->Mfnaechster->Dialog == dialog) {
            p->Mfnaechster = p->Mfnaechster->Mfnaechster;
            break;
        }
    }
    // Unlinking comes first; a nil or invalid dialog is not disposed.
    if (dialog && IsValidWindowPtr(dialog)) DisposeWindow(dialog);
}
