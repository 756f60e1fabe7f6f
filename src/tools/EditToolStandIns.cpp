/*
 * Hands each comment-field and metadata clipboard command to NotBuilt, together with the routine's
 * name, the command's wording and the image; no text or clipboard data is touched here.
 */
#include "tools/ImageInfoPalette.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Kommentarcut(Bildrec* bild) { NotBuilt("Kommentarcut", "Cut", bild); }
void Kommentarcopy(Bildrec* bild) { NotBuilt("Kommentarcopy", "Copy", bild); }
void Kommentarclear(Bildrec* bild) { NotBuilt("Kommentarclear", "Clear", bild); }
void Kommentarpaste(Bildrec* bild) { NotBuilt("Kommentarpaste", "Paste", bild); }
void Copyexiftoscrap(Bildrec* bild) { NotBuilt("Copyexiftoscrap", "Copy EXIF", bild); }
void Copyexiftooltoscrap(Bildrec* bild) { NotBuilt("Copyexiftooltoscrap", "Copy Metadata Listing", bild); }
