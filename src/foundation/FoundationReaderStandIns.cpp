#include "foundation/PictureRendering.h"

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
