#include "browser/BrowserKeys.h"
#include "browser/BrowserOpening.h"
#include "browser/FolderSorting.h"

#include "records/BrowserRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const void* record, SInt32 number) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, record, number, {}, false});
}
}  // namespace

void Doshiftopen(Browserrec* browser) {
    Record("Doshiftopen", browser, 0);
}
void Browserrevealinfinder(Browserrec* browser) {
    Record("Browserrevealinfinder", browser, 0);
}
