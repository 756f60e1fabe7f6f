/*
 * Logs the reset request and changes no EXIF data itself.
 */
#include "formats/tiffjpeg/ExifOrientationRepair.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

void Exiforientationzuruecksetzen(Bildrec* bild) {
    // A null image is still logged, with a null window.
    pv::standins::RecordCall(
        pv::standins::Call{"Exiforientationzuruecksetzen", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}
