#include "printing/Acquisition.h"
#include "printing/ImagePrinting.h"

#include "foundation/NotAvailable.h"

void Bild_drucken(Bildrec* bild, bool dialog, const Str255&, SInt16, SInt32 copies) {
    pv::standins::NotBuilt("Bild_drucken", "Print", bild, {dialog ? 1 : 0, copies});
}

SInt32 TwainSelectSource() {
    pv::standins::Record("TwainSelectSource", nullptr);
    return -1;
}

SInt32 CameraCount() {
    pv::standins::Record("CameraCount", nullptr);
    return 0;
}
