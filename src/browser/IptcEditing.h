// Editing and writing the IPTC data of browser files. Until they are built
// their routines are stand-ins (BrowserContextCommandStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Browserrec;

void Browseriptcaendern(Browserrec* browser, SInt16 art);

// Writes the IPTC record and the XMP packet into the file in the place its
// kind asks for (format code as ReadFileMetadata gives it, upper-case
// extension): JPEG, TIFF and PNG inside the file, camera raw files in their
// XMP sidecar, other files in the resource fork. 0, -2 when a sidecar cannot
// be made, else the status of the writer called.
OSErr Iptcmetadatenaktualisieren(const FSSpec& datei, OSType format, const Str255& endung, Handle iptc, Handle paket,
                                 bool leise, bool exifaktualisieren);
