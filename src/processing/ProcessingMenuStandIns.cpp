#include "processing/ProcessingMenuStandIns.h"

#include "foundation/NotAvailable.h"

void Vergleichen() { pv::standins::NotBuilt("Vergleichen", "Compare Images", nullptr); }
void Vektorisieren(Bildrec* bild) { pv::standins::NotBuilt("Vektorisieren", "Vectorise", bild); }
