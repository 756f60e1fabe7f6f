#include "formats/tiffjpeg/EmbeddedThumbnails.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Showexifthumbail(Bildrec* bild) { NotBuilt("Showexifthumbail", "Show EXIF Thumbnail", bild); }
void Showxmpthumbail(Bildrec* bild) { NotBuilt("Showxmpthumbail", "Show XMP Thumbnail", bild); }
