/*
 * Records each Datenauslesen call, with a null window when bild is null.
 */
#include "tools/ImageInfoPalette.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

void Datenauslesen(Bildrec* bild) {
    pv::standins::RecordCall({"Datenauslesen", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}
