// Images from the resource fork of a file. Until they are built their
// routines are stand-ins (FoundationReaderStandIns.cpp): each records its
// call in the stand-ins' call log and does the least that is sound; a command
// of its own says in an alert that it is not available.
#pragma once

#include "fileio/FileIO.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Opens the images stored in the file's resource fork (PICT, cicn, ppat,
// icon families, icns, TIFF, startup screen) as image windows; true when at
// least one was opened. Not written yet: records the call and returns false.
Boolean Resourceoeffnen(Bildrec* bild, const FSSpec& datei, OSType dateityp, SInt32 modus, bool fenster,
                        Seitenanforderung* seite, bool& abgebrochen);

// Opens every 'PICT' resource of the file as an image. Not written yet:
// records the call and returns false.
Boolean Pictausresourceoeffnen(Bildrec*& bild, const FSSpec& datei, SInt32 modus, bool fenster, bool& abgebrochen);
