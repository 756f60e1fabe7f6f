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

// Metadata: the XMP object; nothing makes it yet, so its field is cleared
// (the IPTC record is released by Exitiptchdl, metadata/Iptc.h, the EXIF
// record by ExifDisposeInfo, metadata/Exif.h).
void XMPDispose(void*& xmp);

// Parses a serialised XMP packet; nil on failure. The stand-in gives nil.
void* XMPInit(const void* data, SInt32 length);

// Take the XMP properties over into the IPTC record and the EXIF data; the
// first may dispose of the object (it is then nil).
void XMPToIPTC(void*& xmp, Handle& iptc, SInt32 confirmSetting, SInt32 kind);

void XMPToEXIF(void* xmp, ExifInfo*& exif);
