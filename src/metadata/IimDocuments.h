// Files made of IPTC-IIM datasets: IIM object files (type 'ANPA'), whose
// records 3 to 9 describe and carry a picture, and FreeHand 10 and 11
// documents, which begin with datasets among which 2:202 holds a preview
// picture (JPEG or BMP). The reader fills the document's IPTC record from
// the record-2 datasets and its pixels from the preview or the object data.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Reads an IIM object or FreeHand document from `puffer`. With `probe` the
// file's kind is checked first (the trial by content): type 'ANPA', or
// 'AGD5', 'AGD6' or a 'JPEG' that begins with the datasets 1C 00 or 1C 01 (a
// FreeHand 10 or 11 document typed as JPEG gets its Finder type and creator
// mended); other files are left alone and give false. True when the document
// received pixels. `bmpeinstellung` keeps the preview decoders quiet.
Boolean Anpaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, OSType dateityp, const Str255& dateiname,
                      bool bmpeinstellung, SInt32 modus, Prozentdialogrec* prozent, const FSSpec& datei);

// Draws the preview of a FreeHand 10 or 11 document into `ziel` of the
// current port, shrunk to fit and centred; true when a preview was drawn.
Boolean Displayfreehand1011preview(const FSSpec& datei, OSType dateityp, SInt32 laenge, const Rect& ziel);
