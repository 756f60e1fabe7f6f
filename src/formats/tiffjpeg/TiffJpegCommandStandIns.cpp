/*
 * Forwards the split command to NotBuilt, passing the image pointer on unchecked.
 */
#include "formats/tiffjpeg/MultiPageTiff.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Segmenttifffile(Bildrec* bild) { NotBuilt("Segmenttifffile", "Split Multi-Page TIFF File", bild); }
