#include "browser/BrowserRefresh.h"
#include "browser/ResourceExtras.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

OSErr Resourceinfosichern(Bildrec* bild, const FSSpec& datei, GWorldPtr, SInt32, SInt32, bool, OSType, SInt32,
                          Prozentdialogrec*, Handle, Speichereinstellungen&) {
    pv::standins::RecordCall({"Resourceinfosichern", nullptr, bild, 0, datei.name.str(), false});
    return noErr;
}

void Refreshdatei(const FSSpec& datei) {
    pv::standins::RecordCall({"Refreshdatei", nullptr, nullptr, 0, datei.name.str(), false});
}
