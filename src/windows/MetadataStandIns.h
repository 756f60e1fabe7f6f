// Stand-ins for the XMP routines (sidecars and objects) that the
// optional-metadata routine of the image documents calls. The metadata
// subsystem's own issue replaces them with the real routines of the
// same names. Calls are recorded in the shared stand-in log
// (WindowStandIns.h); none of them makes an object, so callers see the
// "nothing found" results.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct ExifInfo;

// Reads the XMP sidecar of the file into a new handle: 0, or -43 when there
// is none or the handle is already set. The stand-in finds none.
OSErr XMPFileOeffnen(const FSSpec& spec, Handle& handle, SInt32 kind);
// Parses a serialised XMP packet; nil on failure. The stand-in gives nil.
void* XMPInit(const void* data, SInt32 length);
// Take the XMP properties over into the IPTC record and the EXIF data; the
// first may dispose of the object (it is then nil).
void XMPToIPTC(void*& xmp, Handle& iptc, SInt32 confirmSetting, SInt32 kind);
void XMPToEXIF(void* xmp, ExifInfo*& exif);
