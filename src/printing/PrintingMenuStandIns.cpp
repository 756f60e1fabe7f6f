#include "printing/CatalogueSheets.h"
#include "printing/ImagePrinting.h"

#include "foundation/NotAvailable.h"

void Bild_drucken(Bildrec* bild, bool dialog, const Str255&, SInt16, SInt32 copies) {
    pv::standins::NotBuilt("Bild_drucken", "Print", bild, {dialog ? 1 : 0, copies});
}

void Katalogdrucken(SInt32 mode, const FSSpec*, SInt32 flags, void*) {
    pv::standins::NotBuilt("Katalogdrucken", "Print Catalog", nullptr, {mode, flags});
}
