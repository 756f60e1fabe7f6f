#include "formats/core/SaveOptionsStandIns.h"

#include "windows/WindowStandIns.h"

bool Optionendialog(Bildrec* bild, SInt16 code, bool flag, bool nurauswahl) {
    (void)flag, (void)nurauswahl;
    pv::standins::RecordCall(pv::standins::Call{"Optionendialog", nullptr, bild, code, {}, false});
    return false;
}

bool Splittendialog() {
    pv::standins::RecordCall(pv::standins::Call{"Splittendialog", nullptr, nullptr, 0, {}, false});
    return false;
}

bool Quicktimeframeoptionen(SInt32 frames, bool flag) {
    (void)flag;
    pv::standins::RecordCall(pv::standins::Call{"Quicktimeframeoptionen", nullptr, nullptr, frames, {}, false});
    return false;
}
