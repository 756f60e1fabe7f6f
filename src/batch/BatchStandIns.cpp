#include "batch/BatchStandIns.h"

#include "batch/BatchRecords.h"
#include "windows/WindowStandIns.h"

void Redrawmehrfach(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawmehrfach", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}

void Mehrfachschliessen(DialogRef dialog) {
    pv::standins::RecordCall(pv::standins::Call{"Mehrfachschliessen", dialog, nullptr, 0, {}, false});
    for (Mfrec* p = G_anfmfptr; p && p->Naechstes; p = p->Naechstes) {
        if (p->Naechstes->Mfdialog == dialog) {
            p->Naechstes = p->Naechstes->Naechstes;
            break;
        }
    }
    if (dialog && IsValidWindowPtr(dialog)) DisposeWindow(dialog);
}
