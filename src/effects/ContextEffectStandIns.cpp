#include "effects/DateStamp.h"
#include "effects/SelectionExpand.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Expandcontractselection(Bildrec* bild) {
    NotBuilt("Expandcontractselection", "Expand or Contract Selection", bild);
}
void Editsliceurl(Bildrec* bild, SInt32 index) { NotBuilt("Editsliceurl", "Edit Slice Link", bild, {index}); }
void Graboptions() { NotBuilt("Graboptions", "Grab Options", nullptr); }
void Datetimeoptions() { NotBuilt("Datetimeoptions", "Date and Time Options", nullptr); }
void Insertdatetime(Bildrec* bild) { NotBuilt("Insertdatetime", "Insert Date and Time", bild); }
