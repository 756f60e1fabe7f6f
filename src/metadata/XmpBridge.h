// The XMP bridge: XMP objects made, filled from EXIF and IPTC data and
// serialised. Until it is built its routines are stand-ins
// (SaveMetadataStandIns.cpp): each records its call in the stand-ins' call
// log and changes nothing, so a file is written with the metadata the image
// already carries and no XMP object is made.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct ExifInfo;

// A new empty XMP object, nil on failure (the stand-in makes none).
void* XMPInitEmpty();
// Fills the XMP object from EXIF data, creating it when nil.
void XMPFromEXIF(void*& xmp, ExifInfo* exif, SInt32 zeitzone);
// Writes the IPTC fields into the object and serialises its packet.
void IPTCToXMP(void*& xmp, Handle iptc, Handle& paket, const Str255& formatname, SInt32 breite, SInt32 hoehe,
               SInt32 reserviert);
