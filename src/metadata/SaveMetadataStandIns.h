// Stand-ins for the metadata services the save routine uses before a write:
// completing the image's XMP object (the EXIF changes are real:
// metadata/Exif.h). The
// metadata issue replaces them; until then each records its call
// (windows/WindowStandIns.h) and changes nothing, so a file is written with
// the metadata the image already carries and no XMP object is made.
#pragma once

#include "metadata/Exif.h"
#include "metadata/Iptc.h"  // Initiptchdl, for the callers of these stand-ins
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
