#include "foundation/PictureRendering.h"
#include "foundation/ResourceImages.h"

#include "foundation/NotAvailable.h"
#include "windows/WindowStandIns.h"

namespace {
Boolean Nichtgeoeffnet(const char* routine, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(routine, nullptr, bild, modus);
    return false;
}
}  // namespace

Boolean F_pictauspacken(Bildrec* bild, Ptr& puffer, SInt32& laenge, OSType dateityp, bool& merker, bool photocdpruefen,
                        const FSSpec& datei, SInt32 art, SInt32 modus, Prozentdialogrec* prozent, bool fenster,
                        bool& abgebrochen, Ladeoptionen* optionen) {
    return Nichtgeoeffnet("F_pictauspacken", bild, modus);
}

Boolean Resourceoeffnen(Bildrec* bild, const FSSpec& datei, OSType dateityp, SInt32 modus, bool fenster,
                        Seitenanforderung* seite, bool& abgebrochen) {
    return Nichtgeoeffnet("Resourceoeffnen", bild, modus);
}

Boolean Pictausresourceoeffnen(Bildrec*& bild, const FSSpec& datei, SInt32 modus, bool fenster, bool& abgebrochen) {
    return Nichtgeoeffnet("Pictausresourceoeffnen", bild, modus);
}

Boolean Picthdlauspacken(Bildrec* bild, Bildrec*, Handle*, SInt32*, bool fertig, const Str255&, OSType, const Str255&,
                         bool, bool, bool, bool*, FSSpec, SInt32 breite, SInt32 hoehe, SInt32 art, Prozentdialogrec*,
                         bool, bool*, SInt32) {
    pv::standins::NotBuilt("Picthdlauspacken", "Paste", bild, {fertig ? 1 : 0, breite, hoehe, art});
    return false;
}
