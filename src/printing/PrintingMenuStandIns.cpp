#include "printing/CatalogueSheets.h"

#include "foundation/NotAvailable.h"

void Katalogdrucken(SInt32 mode, const FSSpec*, SInt32 flags, void*) {
    pv::standins::NotBuilt("Katalogdrucken", "Print Catalog", nullptr, {mode, flags});
}
