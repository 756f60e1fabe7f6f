// Editing and writing the IPTC data of browser files. The writer is built
// (IptcEditing.cpp); until it is built the editing command is a stand-in
// (BrowserContextCommandStandIns.cpp) that records its call and says in an
// alert that it is not available.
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
