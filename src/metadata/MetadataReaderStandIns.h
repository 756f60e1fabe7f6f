// Stand-ins for the IPTC routines of the image metadata that the open road
// calls: the reader of files made of IPTC datasets and the reading of a
// file's 'ANPA' resource. The metadata issue replaces them with the routines
// of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Reads files made of IPTC datasets (IIM objects, FreeHand previews):
// `probe` asks it to check the file's kind first (the trial by content).
// Not written yet: records the call and returns false.
Boolean Anpaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, OSType dateityp, const Str255& dateiname,
                      bool bmpeinstellung, SInt32 modus, Prozentdialogrec* prozent, const FSSpec& datei);

// Reads the file's 'ANPA' resource into the image's IPTC record (made when
// nil); nothing when the file has none. Not written yet: records the call and
// leaves the record alone.
void Anparesourceauswerten(const FSSpec& datei, Handle& iptc, SInt32 modus, const Str255& dateiname);
