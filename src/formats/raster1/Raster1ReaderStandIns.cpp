// The readers not written yet: each records its call in the shared stand-in
// log (windows/WindowStandIns.h) and returns false without a message, so
// that recognition by content goes on with the next reader.
#include "formats/raster1/Raster1Readers.h"

#include "foundation/StandInCallLog.h"

namespace {
Boolean Nichtgelesen(const char* leser, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(leser, nullptr, bild, modus);
    return false;
}
}  // namespace

Boolean Asciiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen, Ladeoptionen* optionen) {
    return Nichtgelesen("Asciiauspacken", bild, modus);
}

Boolean Drhaloauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                        Prozentdialogrec* prozent) {
    return Nichtgelesen("Drhaloauspacken", bild, modus);
}

Boolean Grpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255& dateiname, bool probe) {
    return Nichtgelesen("Grpauspacken", bild, modus);
}

Boolean Imagelabauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Imagelabauspacken", bild, modus);
}

Boolean Iplabauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                       Prozentdialogrec* prozent, const Str255& dateiname, bool vorschau, Ladeoptionen* optionen) {
    return Nichtgelesen("Iplabauspacken", bild, modus);
}

Boolean Kontronauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Kontronauspacken", bild, modus);
}

Boolean Macdrawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                         Prozentdialogrec* prozent) {
    return Nichtgelesen("Macdrawauspacken", bild, modus);
}

Boolean Qdvauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Qdvauspacken", bild, modus);
}

Boolean Trs80auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Trs80auspacken", bild, modus);
}

Boolean Vffauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Vffauspacken", bild, modus);
}

Boolean Xfaceauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent) {
    return Nichtgelesen("Xfaceauspacken", bild, modus);
}

