/*
 * Answers the big-preview query with a fixed false after recording the call and the browser it was
 * asked about.
 */
#include "browser/BigPreview.h"
#include "browser/BrowserSelection.h"

#include "windows/WindowStandIns.h"

namespace {
void BrowserMenuStandInsRecord(const char* routine, Browserrec* browser) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, browser, 0, {}, false});
}
}  // namespace

bool Browservorschauaktiv(Browserrec* browser) {
    BrowserMenuStandInsRecord("Browservorschauaktiv", browser);
    return false;
}
