#include "printing/Acquisition.h"
#include "printing/CatalogueSheets.h"

#include "foundation/NotAvailable.h"

void Katalogdrucken(SInt32 mode, const FSSpec*, SInt32 flags, void*) {
    pv::standins::NotBuilt("Katalogdrucken", "Print Catalog", nullptr, {mode, flags});
}

SInt32 TwainSelectSource() {
    pv::standins::Record("TwainSelectSource", nullptr);
    return -1;
}

SInt32 CameraCount() {
    pv::standins::Record("CameraCount", nullptr);
    return 0;
}
