/*
 * Records each refresh request with the file's name and redraws nothing.
 */
#include "browser/BrowserRefresh.h"

#include "windows/WindowStandIns.h"

void Refreshdatei(const FSSpec& datei) {
    pv::standins::RecordCall({"Refreshdatei", nullptr, nullptr, 0, datei.name.str(), false});
}
