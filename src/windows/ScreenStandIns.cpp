/*
 * Logs the request with the image's window, or null without an image.
 */
#include "foundation/PalettePlacement.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

void Koordinatenpositionieren(Bildrec* bild) {
    pv::standins::RecordCall({"Koordinatenpositionieren", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}
