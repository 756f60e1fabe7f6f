// The readers not written yet: each records its call in the shared stand-in
// log (windows/WindowStandIns.h) and returns false without a message, so
// that recognition by content goes on with the next reader.
#include "formats/tiffjpeg/TiffJpegReaders.h"

#include "foundation/StandInCallLog.h"

namespace {
Boolean Nichtgelesen(const char* leser, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(leser, nullptr, bild, modus);
    return false;
}
}  // namespace



















Boolean Pctauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Pctauspacken", bild, modus);
}


Boolean Pdsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Pdsauspacken", bild, modus);
}

Boolean Pic_411_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                          Prozentdialogrec* prozent) {
    return Nichtgelesen("Pic_411_auspacken", bild, modus);
}











Boolean Viapvlibauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                          FSSpec& datei, Ladeoptionen* optionen) {
    return Nichtgelesen("Viapvlibauspacken", bild, modus);
}
