// The places an image's IPTC record is stored in: a file's resource fork
// ('ANPA' 10000, 'TEXT' 128, 'STR#' 128) and XMP side files. Until they are
// built their routines are stand-ins (IptcStandIns.cpp,
// MetadataReaderStandIns.cpp, batch/BatchFunctionStandIns.cpp): each
// records its call in the stand-ins' call log and reads or writes nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Writes the IPTC record into the file's resource fork, keeping the file's
// dates. The stand-in returns 0 without touching the file.
OSErr Iptcaddanparesource(const FSSpec& datei, Handle iptc, bool interaktiv, bool zusatz, SInt32 modus);

// Reads the file's 'ANPA' resource into the image's IPTC record (made when
// nil); nothing when the file has none. The stand-in leaves the record
// alone.
void Anparesourceauswerten(const FSSpec& datei, Handle& iptc, SInt32 modus, const Str255& dateiname);

// Reads the XMP side file named after the file into `iptc`; false when there
// is none (the stand-in's answer).
bool Xmpfileauswerten(const FSSpec& datei, Handle& iptc);

struct Bildrec;

// Reads the XMP sidecar of the file into a new handle: 0, or -43 when there
// is none or the handle is already set. The stand-in finds none.
OSErr XMPFileOeffnen(const FSSpec& spec, Handle& handle, SInt32 kind);

// Metadata: reads an XMP packet kept in the file's resource fork into Xmphdl.
void Xmpresourceauswerten(const FSSpec& spec, Bildrec* bild, SInt32 kind);
