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

Boolean Aceauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Aceauspacken", bild, modus);
}

Boolean Afp_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, Seitenanforderung* seite, bool& abgebrochen) {
    return Nichtgelesen("Afp_auspacken", bild, modus);
}

Boolean Amberauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen) {
    return Nichtgelesen("Amberauspacken", bild, modus);
}


Boolean Celauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Celauspacken", bild, modus);
}

Boolean Ddsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Ddsauspacken", bild, modus);
}

Boolean Df3auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Df3auspacken", bild, modus);
}

Boolean Dj1000auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                        Prozentdialogrec* prozent) {
    return Nichtgelesen("Dj1000auspacken", bild, modus);
}

Boolean Dpxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Dpxauspacken", bild, modus);
}

Boolean Hdrauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Hdrauspacken", bild, modus);
}




Boolean Mdcauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Mdcauspacken", bild, modus);
}

Boolean Metosat5auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Metosat5auspacken", bild, modus);
}

Boolean Msxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    return Nichtgelesen("Msxauspacken", bild, modus);
}

Boolean Nifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Nifauspacken", bild, modus);
}

Boolean Oncorauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Oncorauspacken", bild, modus);
}

Boolean Pctauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Pctauspacken", bild, modus);
}

Boolean Pdfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite, bool& abgebrochen) {
    return Nichtgelesen("Pdfauspacken", bild, modus);
}

Boolean Pdsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Pdsauspacken", bild, modus);
}

Boolean Pic_411_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                          Prozentdialogrec* prozent) {
    return Nichtgelesen("Pic_411_auspacken", bild, modus);
}



Boolean Rlaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Rlaauspacken", bild, modus);
}


Boolean Sixelauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen) {
    return Nichtgelesen("Sixelauspacken", bild, modus);
}


Boolean Softimageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                           bool& abgebrochen) {
    return Nichtgelesen("Softimageauspacken", bild, modus);
}

Boolean Stxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    return Nichtgelesen("Stxauspacken", bild, modus);
}


Boolean Vgs8auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen) {
    return Nichtgelesen("Vgs8auspacken", bild, modus);
}

Boolean Viapvlibauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                          FSSpec& datei, Ladeoptionen* optionen) {
    return Nichtgelesen("Viapvlibauspacken", bild, modus);
}
