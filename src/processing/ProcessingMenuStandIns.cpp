/*
 * Passes the vectorise command and its image on to NotBuilt.
 */
#include "processing/Vectorising.h"

#include "foundation/NotAvailable.h"

void Vektorisieren(Bildrec* bild) { pv::standins::NotBuilt("Vektorisieren", "Vectorise", bild); }
