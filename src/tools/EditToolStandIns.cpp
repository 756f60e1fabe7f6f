#include "tools/EditToolStandIns.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Maxmarkierung(Bildrec* bild, bool trim, SInt32 toleranz, SInt32 links, SInt32 rechts, SInt32 oben, SInt32 unten,
                   bool& geaendert, bool zuschneiden) {
    geaendert = false;
    NotBuilt("Maxmarkierung", trim ? (zuschneiden ? "Trim" : "Trim Selection") : "Select All", bild,
             {trim ? 1 : 0, toleranz, links, rechts, oben, unten, zuschneiden ? 1 : 0});
}
void Quadratischemarkierung(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, bool flag) {
    NotBuilt("Quadratischemarkierung", "Reselect Last Size", bild, {links, oben, rechts, unten, flag ? 1 : 0});
}
void Kommentarcut(Bildrec* bild) { NotBuilt("Kommentarcut", "Cut", bild); }
void Kommentarcopy(Bildrec* bild) { NotBuilt("Kommentarcopy", "Copy", bild); }
void Kommentarclear(Bildrec* bild) { NotBuilt("Kommentarclear", "Clear", bild); }
void Kommentarpaste(Bildrec* bild) { NotBuilt("Kommentarpaste", "Paste", bild); }
void Copyexiftoscrap(Bildrec* bild) { NotBuilt("Copyexiftoscrap", "Copy EXIF", bild); }
void Copyexiftooltoscrap(Bildrec* bild) { NotBuilt("Copyexiftooltoscrap", "Copy Metadata Listing", bild); }
