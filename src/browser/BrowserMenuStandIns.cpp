#include "browser/BigPreview.h"
#include "browser/BrowserSelection.h"

#include "windows/WindowStandIns.h"

namespace {
void BrowserMenuStandInsRecord(const char* routine, Browserrec* browser) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, browser, 0, {}, false});
}
}  // namespace

void Browsergetselectcount(Browserrec* browser, SInt32& count) {
    BrowserMenuStandInsRecord("Browsergetselectcount", browser);
    count = 0;
}

bool Browserhateintraege(Browserrec* browser) {
    BrowserMenuStandInsRecord("Browserhateintraege", browser);
    return false;
}

bool Browservolumegesperrt(Browserrec* browser) {
    BrowserMenuStandInsRecord("Browservolumegesperrt", browser);
    return false;
}

bool Browservorschauaktiv(Browserrec* browser) {
    BrowserMenuStandInsRecord("Browservorschauaktiv", browser);
    return false;
}
