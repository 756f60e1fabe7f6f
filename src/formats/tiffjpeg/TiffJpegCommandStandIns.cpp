#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "formats/tiffjpeg/MultiPageTiff.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Segmenttifffile(Bildrec* bild) { NotBuilt("Segmenttifffile", "Split Multi-Page TIFF File", bild); }
void Showexifthumbail(Bildrec* bild) { NotBuilt("Showexifthumbail", "Show EXIF Thumbnail", bild); }
void Showxmpthumbail(Bildrec* bild) { NotBuilt("Showxmpthumbail", "Show XMP Thumbnail", bild); }
