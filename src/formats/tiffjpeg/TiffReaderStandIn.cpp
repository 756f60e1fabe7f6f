// Stand-in for the TIFF reader until it is written: records its call in the
// shared stand-in log and returns false without a message.
#include "formats/tiffjpeg/TiffJpegReaders.h"

#include "windows/WindowStandIns.h"

Boolean Tiff_auspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe,
                       Seitenanforderung* seite, bool& abgebrochen, Ladeoptionen* optionen) {
    pv::standins::RecordCall(pv::standins::Call{"Tiff_auspacken", nullptr, bild, modus, {}, false});
    return false;
}
