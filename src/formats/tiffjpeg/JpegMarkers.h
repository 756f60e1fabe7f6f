// The marker walk over JPEG data in memory: decides whether the data is a
// JPEG the decoder can read, takes size and components from the frame header
// and collects the metadata the application keeps with an image (JFIF
// density, EXIF, XMP with extended XMP, the ICC profile of the APP2 chunks,
// Photoshop resources with IPTC, comments and one camera maker's APP12 text).
//
// Both walks treat the data as hostile: every segment is checked against the
// length, a malformed length ends the walk.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Walks the markers of `daten` (beginning at the SOI marker) and fills the
// image record's resolutions (72 unless the JFIF density or a Photoshop
// resolution says otherwise), comment, raw EXIF segment, ExifInfo and the
// fields derived from it, XMP packet and IPTC record. A profile collected
// from ICC chunks is stored through the colour-management glue into
// `profilspec`, and `profilvorhanden` is set when that succeeded.
// `dateiname` is used for its extension ("JPG", "JPEG") and `dateityp` for
// 'JPEG': with either (or an APP0 segment) data without a baseline frame
// header is still accepted when the library can read its header; the size
// then comes from the library and `progressiv` is set. `modus` is the
// caller's context kind (2 slideshow, 4 browser). True when the data is a
// JPEG.
Boolean Isteseinjfif(Bildrec* bild, const UInt8* daten, SInt32 laenge, const Str255& dateiname,
                     SInt32& komponenten, const FSSpec& datei, bool& progressiv, bool& vierkomponenten,
                     bool texte, bool exifundxmp, bool icc, bool& profilvorhanden, FSSpec& profilspec,
                     SInt32 modus, Prozentdialogrec* prozent, SInt32& breite, SInt32& hoehe, OSType dateityp);

// Takes an EXIF APP1 payload ("Exif", two zero bytes, the TIFF structure)
// into the image record as the walk above takes a JPEG's: its EXIF record
// (shown as text unless `modus` is 4), the orientation and the other fields
// derived from it, and the payload itself, kept as read when it fits one APP1
// segment (65,533 bytes). Readers of other containers give their EXIF block
// this way. Nothing happens for data without the "Exif" identifier.
void Exifpayloaduebernehmen(Bildrec* bild, const UInt8* payload, SInt64 laenge, SInt32 modus);

// The same walk without metadata: size and components of the baseline frame
// header (0 when there is none) and the JFIF density in dots per inch
// (72 unless the APP0 segment gives one; clamped to 10 ... 2,400).
void Jpegkopflesen(const UInt8* daten, SInt32 laenge, SInt32& hoehe, SInt32& breite, SInt32& komponenten,
                   SInt32& hdpi, SInt32& vdpi);
