// Readers of the formats decoded by Debian's image libraries through the
// importer bridge (bridges/PrvImageIO.h): WebP, HEIF/AVIF and JPEG XL. (OpenEXR's
// reader, Exrauspacken, is declared with the TIFF and JPEG readers.)
// Each takes only data with its own signature and answers false quietly for
// anything else; a file with the signature that cannot be decoded is
// refused with a message. Transparency is kept in the image's alpha channel;
// of an animated WebP file the first frame is read.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// WebP; content trial position 27
Boolean Webpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                      Prozentdialogrec* prozent);
// HEIF and AVIF; content trial position 28
Boolean Heifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                      Prozentdialogrec* prozent);
// JPEG XL (bare code stream or container); content trial position 29
Boolean Jxlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);
