#include "browser/BrowserStandIns.h"

#include "windows/WindowStandIns.h"

void Redrawbrowser(Browserrec* browser, WindowRef window, bool flag, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawbrowser", window, browser, flag ? 1 : 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}
