/*
 * Passes the copy command and its image on to NotBuilt.
 */
#include "processing/CopyAs.h"

#include "foundation/NotAvailable.h"
#include "records/Bildrec.h"

using pv::standins::NotBuilt;

void Kopierenals(Bildrec* bild) { NotBuilt("Kopierenals", "Copy As", bild); }

