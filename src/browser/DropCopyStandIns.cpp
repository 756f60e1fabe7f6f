// Stand-ins of the browser routines that the copying of dropped entries
// calls; each records its call in the stand-ins' call log.
#include "browser/BrowserCopy.h"
#include "browser/BrowserRefresh.h"
#include "foundation/StandInCallLog.h"

void Resetallflags() { pv::standins::RecordCall("Resetallflags"); }

OSErr Addindex(FSSpec& datei) {
    pv::standins::RecordCall("Addindex", nullptr, nullptr, 0, Str255(datei.name).view());
    return unimpErr;
}

void Browserdateientfernen(const FSSpec& eintrag, bool neuzeichnen) {
    pv::standins::RecordCall("Browserdateientfernen", nullptr, nullptr, neuzeichnen ? 1 : 0,
                             Str255(eintrag.name).view());
}

