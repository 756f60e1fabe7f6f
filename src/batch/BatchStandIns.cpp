#include "batch/BatchStandIns.h"

#include "windows/WindowStandIns.h"

void Redrawmehrfach(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawmehrfach", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}
