/*
 * Logs the record, modus and file name, ignores both flags and always reports success.
 */
#include "metadata/IptcStorage.h"

#include "windows/WindowStandIns.h"

OSErr Iptcaddanparesource(const FSSpec& datei, Handle iptc, bool, bool, SInt32 modus) {
    pv::standins::RecordCall(pv::standins::Call{"Iptcaddanparesource", nullptr, iptc, modus, datei.name.str(), false});
    return noErr;
}
