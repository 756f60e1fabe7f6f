/*
 * Turns down each copy or move request: it records the call, names the refused operation to the
 * user and returns unimpErr.
 */
#include "browser/BrowserCopy.h"

#include "foundation/NotAvailable.h"
#include "windows/WindowStandIns.h"

OSErr Browserdokopieren(const FSSpec& datei, const FSSpec&, const Str255& name, OSType, OSType, bool verschieben) {
    pv::standins::RecordCall({"Browserdokopieren", nullptr, nullptr, verschieben ? 1 : 0, name.str(), false});
    (void)datei;
    Befehlnichtverfuegbar(Str255(verschieben ? "Moving files" : "Copying files"));
    return unimpErr;
}
