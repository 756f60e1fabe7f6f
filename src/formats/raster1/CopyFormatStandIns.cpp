/*
 * Both commands just pass their name, label, image and any flag to NotBuilt.
 */
#include "formats/raster1/XFace.h"

#include "foundation/NotAvailable.h"

void Copyasxface(Bildrec* bild) { pv::standins::NotBuilt("Copyasxface", "Copy as X-Face", bild); }
void Copypath(Bildrec* bild, bool hfs) { pv::standins::NotBuilt("Copypath", "Copy Path", bild, {hfs ? 1 : 0}); }
