// Stand-ins for the metadata services the save routine uses before a write:
// changing EXIF tags in place and completing the image's XMP object. The
// metadata issue replaces them; until then each records its call
// (windows/WindowStandIns.h) and changes nothing, so a file is written with
// the metadata the image already carries and no XMP object is made.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct ExifInfo;

// Changes an existing tag of an IFD (0, or 34665 for the EXIF IFD) to a
// value of the field type; nothing when the tag is absent.
void ExifSetTagInline(ExifInfo* exif, SInt32 ifd, UInt16 tag, SInt16 feldtyp, SInt32 wert);
// The same for a rational value.
void ExifUpdateRational(ExifInfo* exif, SInt32 ifd, UInt16 tag, SInt16 feldtyp, UInt32 zaehler, UInt32 nenner);
// A new empty XMP object, nil on failure (the stand-in makes none).
void* XMPInitEmpty();
// Fills the XMP object from EXIF data, creating it when nil.
void XMPFromEXIF(void*& xmp, ExifInfo* exif, SInt32 zeitzone);
// Writes the IPTC fields into the object and serialises its packet.
void IPTCToXMP(void*& xmp, Handle iptc, Handle& paket, const Str255& formatname, SInt32 breite, SInt32 hoehe,
               SInt32 reserviert);
// Creates an empty IPTC record when the handle is nil (the stand-in leaves it nil).
void Initiptchdl(Handle& iptc);
