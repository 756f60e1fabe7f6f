// Stand-in for the JPEG reader until it is written: records its call in the
// shared stand-in log and returns false without a message.
#include "formats/tiffjpeg/TiffJpegReaders.h"

#include "windows/WindowStandIns.h"

Boolean Jfifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, OSType dateityp, bool fortschritt,
                      bool texte, SInt32 startposition, SInt32 modus, Prozentdialogrec* prozent, bool vorschau,
                      SInt32 maxbreite, SInt32 maxhoehe) {
    pv::standins::RecordCall(pv::standins::Call{"Jfifauspacken", nullptr, bild, modus, {}, false});
    return false;
}
