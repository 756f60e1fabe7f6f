#include "foundation/ResourceImages.h"

#include "foundation/NotAvailable.h"
#include "windows/WindowStandIns.h"

namespace {
Boolean Nichtgeoeffnet(const char* routine, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(routine, nullptr, bild, modus);
    return false;
}
}  // namespace

Boolean Resourceoeffnen(Bildrec* bild, const FSSpec& datei, OSType dateityp, SInt32 modus, bool fenster,
                        Seitenanforderung* seite, bool& abgebrochen) {
    return Nichtgeoeffnet("Resourceoeffnen", bild, modus);
}

Boolean Pictausresourceoeffnen(Bildrec*& bild, const FSSpec& datei, SInt32 modus, bool fenster, bool& abgebrochen) {
    return Nichtgeoeffnet("Pictausresourceoeffnen", bild, modus);
}

