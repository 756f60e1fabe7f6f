#include "browser/BigPreview.h"
#include "browser/BrowserSelection.h"

#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, Browserrec* browser) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, browser, 0, {}, false});
}
}  // namespace

void Browsergetselectcount(Browserrec* browser, SInt32& count) {
    Record("Browsergetselectcount", browser);
    count = 0;
}

bool Browserhateintraege(Browserrec* browser) {
    Record("Browserhateintraege", browser);
    return false;
}

bool Browservolumegesperrt(Browserrec* browser) {
    Record("Browservolumegesperrt", browser);
    return false;
}

bool Browservorschauaktiv(Browserrec* browser) {
    Record("Browservorschauaktiv", browser);
    return false;
}
