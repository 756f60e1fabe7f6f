#include "prefs/PreferencesDialogStandIns.h"

#include "windows/WindowStandIns.h"

void Voreinstellungen(SInt16 seite, SInt16 art) {
    (void)art;
    pv::standins::RecordCall(pv::standins::Call{"Voreinstellungen", nullptr, nullptr, seite, {}, false});
}
