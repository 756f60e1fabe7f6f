// Readers of the formats decoded by Debian's image libraries through the
// importer bridge (bridges/PrvImageIO.h): WebP, HEIF/AVIF and JPEG XL. (OpenEXR's
// reader, Exrauspacken, is declared with the TIFF and JPEG readers.)
// Each takes only data with its own signature and answers false quietly for
// anything else; a file with the signature that cannot be decoded is
// refused with a message. Transparency is kept in the image's alpha channel.
// The file's EXIF block goes with the picture as a JPEG's does (see
// Exifpayloaduebernehmen): a HEIF or JPEG XL picture, which its library
// turns upright, carries orientation 1; a WebP picture keeps the file's.
// The frames of an animated WebP file are its pages: the frame read is
// chosen as a multi-page file's page is ("open tiff multipage kind", the
// page counter `seite`, nil for the first), and the record counts them.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;
struct Seitenzaehlerrec;

// WebP; content trial position 27
Boolean Webpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                      Prozentdialogrec* prozent, Seitenzaehlerrec* seite = nullptr);
// HEIF and AVIF; content trial position 28
Boolean Heifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                      Prozentdialogrec* prozent);
// JPEG XL (bare code stream or container); content trial position 29
Boolean Jxlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);
