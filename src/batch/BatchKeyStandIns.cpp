/*
 * Logs a shortcut query with its character code as the number ('a' gives 97) and answers false;
 * shift and apfel are not logged.
 */
#include "batch/BatchWatchMode.h"

#include "records/BatchRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const void* record, SInt32 number) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, record, number, {}, false});
}
}  // namespace

bool Mfshortcutauswerten(Mfrec* mf, bool shift, bool apfel, unsigned char zeichen) {
    Record("Mfshortcutauswerten", mf, zeichen);
    return false;
}
