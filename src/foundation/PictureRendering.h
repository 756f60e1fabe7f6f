// Rendering pictures into image records. Until they are built their routines
// are stand-ins (FoundationReaderStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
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

// Renders picture data (no 512-byte file header) into the record; with
// `fertig` the record is named and becomes a window through Neuesbild.
// Sizes of 0 keep the picture's own. Not written yet: records the call, says
// that pasting a picture is not available, and returns false.
Boolean Picthdlauspacken(Bildrec* bild, Bildrec* quelle, Handle* picture, SInt32* groesse, bool fertig,
                         const Str255& titel, OSType dateityp, const Str255& zusatz, bool dateivorhanden,
                         bool fortschrittstexte, bool fragen, bool* komprimiert, FSSpec datei, SInt32 breite,
                         SInt32 hoehe, SInt32 art, Prozentdialogrec* prozent, bool fensterliste, bool* gefragt,
                         SInt32 einstellung);
