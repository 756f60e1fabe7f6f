/*
 * Ends an image's special click mode and logs that, doing nothing for a null image or an inactive
 * mode.
 */
#include "tools/SpecialFunctions.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

void Sonderfunktionaus(Bildrec* bild) {
    if (!bild || !bild->Sonderfunktionaktiv) return;
    // Logged first, because the entry carries the mode number cleared below.
    pv::standins::RecordCall(pv::standins::Call{"Sonderfunktionaus", bild->Bildfenster, bild, bild->Sonderfunktion, {}, false});
    bild->Sonderfunktionaktiv = false;
    bild->Sonderfunktion = 0;
    bild->Sonderfunktionpunktanzahl = 0;
}
