// The readers not written yet: each records its call in the shared stand-in
// log (windows/WindowStandIns.h) and returns false without a message, so
// that recognition by content goes on with the next reader.
#include "formats/raster2/Raster2Readers.h"

#include "foundation/StandInCallLog.h"

namespace {
Boolean Nichtgelesen(const char* leser, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(leser, nullptr, bild, modus);
    return false;
}
}  // namespace

Boolean Acornspriteauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str255& dateiname, SInt32 modus,
                             Prozentdialogrec* prozent, Seitenanforderung* seite) {
    return Nichtgelesen("Acornspriteauspacken", bild, modus);
}

Boolean Artauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Artauspacken", bild, modus);
}

Boolean Bufauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Bufauspacken", bild, modus);
}

Boolean C64auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 unbenutzt, SInt32 modus) {
    return Nichtgelesen("C64auspacken", bild, modus);
}

Boolean Colorixauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Colorixauspacken", bild, modus);
}

Boolean Dlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Dlauspacken", bild, modus);
}

Boolean Doodleauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                        Prozentdialogrec* prozent) {
    return Nichtgelesen("Doodleauspacken", bild, modus);
}

Boolean Handyauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Handyauspacken", bild, modus);
}

Boolean Logoauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                      Prozentdialogrec* prozent) {
    return Nichtgelesen("Logoauspacken", bild, modus);
}

Boolean Magauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Magauspacken", bild, modus);
}

Boolean Mspauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Mspauspacken", bild, modus);
}

Boolean Otaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Otaauspacken", bild, modus);
}

Boolean Pcpaintauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Pcpaintauspacken", bild, modus);
}

Boolean Pgc_pgf_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                          Prozentdialogrec* prozent) {
    return Nichtgelesen("Pgc_pgf_auspacken", bild, modus);
}

Boolean Pixauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, OSType dateityp,
                     SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Pixauspacken", bild, modus);
}

Boolean Punktdauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str255& dateiname, SInt32 modus,
                        Prozentdialogrec* prozent) {
    return Nichtgelesen("Punktdauspacken", bild, modus);
}

Boolean Qlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                    bool& abgebrochen) {
    return Nichtgelesen("Qlauspacken", bild, modus);
}

Boolean Shpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Shpauspacken", bild, modus);
}

Boolean Sinclairauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                          const FSSpec& datei, Seitenanforderung* seite) {
    return Nichtgelesen("Sinclairauspacken", bild, modus);
}

Boolean T2bauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("T2bauspacken", bild, modus);
}

Boolean Timauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Timauspacken", bild, modus);
}

Boolean Vbmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Vbmauspacken", bild, modus);
}

Boolean Vitronicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                          Prozentdialogrec* prozent) {
    return Nichtgelesen("Vitronicauspacken", bild, modus);
}

Boolean Voxelauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Voxelauspacken", bild, modus);
}

Boolean Wbmpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                      Prozentdialogrec* prozent) {
    return Nichtgelesen("Wbmpauspacken", bild, modus);
}

