// JPEG 2000 is not read or written yet: the reader records its call and
// declines, so that recognition goes on; the writers record their call and
// report that nothing was written.
#include "formats/tiffjpeg/Jpeg2000.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"

#include "windows/WindowStandIns.h"

Boolean Jpeg2000auspacken(Bildrec* bild, Ptr, SInt32, const FSSpec&, bool, bool, bool, SInt32 modus,
                          Prozentdialogrec*) {
    pv::standins::RecordCall("Jpeg2000auspacken", nullptr, bild, modus);
    return false;
}

bool Jpeg2000schreiben(Bildrec* bild, GWorldPtr, SInt32, SInt32, const FSSpec&, OSType, bool, SInt32 modus,
                       Prozentdialogrec*) {
    pv::standins::RecordCall("Jpeg2000schreiben", nullptr, bild, modus);
    return false;
}

bool Jpeg2000einpacken(Bildrec* bild, GWorldPtr, SInt32, SInt32, const FSSpec&, bool, bool, SInt32 modus,
                       Prozentdialogrec*) {
    pv::standins::RecordCall("Jpeg2000einpacken", nullptr, bild, modus);
    return false;
}
