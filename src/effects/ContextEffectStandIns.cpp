/*
 * Commands that only report themselves unavailable through NotBuilt; the two without an image pass
 * a null pointer.
 */
#include "effects/DateStamp.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Graboptions() { NotBuilt("Graboptions", "Grab Options", nullptr); }
void Datetimeoptions() { NotBuilt("Datetimeoptions", "Date and Time Options", nullptr); }
void Insertdatetime(Bildrec* bild) { NotBuilt("Insertdatetime", "Insert Date and Time", bild); }
