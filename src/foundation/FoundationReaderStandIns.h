// Stand-ins for the foundation's openers of pictures: the PICT reader and
// the openers of images kept in a file's resource fork. The foundation's
// picture issue replaces them with the routines of the same names.
#pragma once

#include "fileio/FileIO.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;
struct Prozentdialogrec;

// Reads a PICT file (512-byte header and picture data) from memory. May
// replace the buffer and its length through their variables; `merker` is a
// scratch flag it may set. Not written yet: records the call and returns
// false.
Boolean F_pictauspacken(Bildrec* bild, Ptr& puffer, SInt32& laenge, OSType dateityp, bool& merker, bool photocdpruefen,
                        const FSSpec& datei, SInt32 art, SInt32 modus, Prozentdialogrec* prozent, bool fenster,
                        bool& abgebrochen, Ladeoptionen* optionen);

// Opens the images stored in the file's resource fork (PICT, cicn, ppat,
// icon families, icns, TIFF, startup screen) as image windows; true when at
// least one was opened. Not written yet: records the call and returns false.
Boolean Resourceoeffnen(Bildrec* bild, const FSSpec& datei, OSType dateityp, SInt32 modus, bool fenster,
                        Seitenanforderung* seite, bool& abgebrochen);

// Opens every 'PICT' resource of the file as an image. Not written yet:
// records the call and returns false.
Boolean Pictausresourceoeffnen(Bildrec*& bild, const FSSpec& datei, SInt32 modus, bool fenster, bool& abgebrochen);
