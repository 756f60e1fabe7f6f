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

}

Boolean Hpglauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, const Str255& dateiname, bool probe,
                      Prozentdialogrec* prozent, Seitenanforderung* seite) {
    return Nichtgelesen("Hpglauspacken", bild, modus);
}

