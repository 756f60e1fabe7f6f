/*
 * Passes the image on together with the command's internal and displayed names.
 */
#include "processing/SelectionProcessingStandIns.h"

#include "foundation/NotAvailable.h"

void Selectionintograyscale(Bildrec* bild) {
    pv::standins::NotBuilt("Selectionintograyscale", "Selection to Greyscale", bild);
}
