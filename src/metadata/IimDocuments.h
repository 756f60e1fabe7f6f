// Files made of IPTC datasets: IIM objects and FreeHand previews. Until it is
// built the reader is a stand-in (MetadataReaderStandIns.cpp) that records
// its call and returns false, so that recognition by content goes on.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// `probe` asks it to check the file's kind first (the trial by content).
Boolean Anpaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, OSType dateityp, const Str255& dateiname,
                      bool bmpeinstellung, SInt32 modus, Prozentdialogrec* prozent, const FSSpec& datei);
