// Photoshop image resources ("8BIM" blocks): resolution, IPTC, URL, ICC
// profile, XMP packet and clipping paths, as they stand in PSD files, the
// Photoshop tag of TIFF files, JPEG APP13 segments and EPS files.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Walks the resource block and moves what it understands into the image
// record. The three switches choose whether IPTC (1028), the ICC profile
// (1039) and XMP (1060) are taken; the other resources always are.
void Photoshopresourcedatenauswerten(Bildrec* bild, const UInt8* daten, SInt32 laenge, bool iptc, bool profil,
                                     bool xmp, SInt32 modus, const Str255& dateiname);

// The smaller walker of the metadata readers: IPTC (1028) and the URL (1035)
// into the given IPTC record (created when nil); fills only empty fields and
// never asks.
void PasPSAuswerten(const UInt8* daten, SInt32 laenge, Handle& iptc);
