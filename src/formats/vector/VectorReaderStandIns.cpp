// The readers not written yet: each records its call in the shared stand-in
// log (windows/WindowStandIns.h) and returns false without a message, so
// that recognition by content goes on with the next reader.
#include "formats/vector/VectorReaders.h"

#include "foundation/StandInCallLog.h"

namespace {
Boolean Nichtgelesen(const char* leser, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(leser, nullptr, bild, modus);
    return false;
}
}  // namespace

Boolean Cgmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Cgmauspacken", bild, modus);
}

Boolean Cvgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Cvgauspacken", bild, modus);
}

Boolean Gemauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Gemauspacken", bild, modus);
}

Boolean Lotuspicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Lotuspicauspacken", bild, modus);
}

Boolean Wmfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen) {
    return Nichtgelesen("Wmfauspacken", bild, modus);
}

Boolean Wpgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str63& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    return Nichtgelesen("Wpgauspacken", bild, modus);
}

