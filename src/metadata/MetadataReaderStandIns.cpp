#include "metadata/IimDocuments.h"
#include "metadata/IptcStorage.h"

#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

Boolean Anpaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, OSType dateityp, const Str255& dateiname,
                      bool bmpeinstellung, SInt32 modus, Prozentdialogrec* prozent, const FSSpec& datei) {
    RecordCall("Anpaauspacken", nullptr, bild, modus);
    return false;
}

void Anparesourceauswerten(const FSSpec& datei, Handle& iptc, SInt32 modus, const Str255& dateiname) {
    RecordCall(Call{"Anparesourceauswerten", nullptr, &datei, modus, dateiname.str(), false});
}
