// The entries of a batch window's volume list (Mfrec::Volumeliste) and of a
// side's path (Mfseite::Pfadeintraege): arrays of these records in a handle.
// The batch run reads them to find the destination when its caller names
// none; the batch window fills them.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Mfvolumeeintrag {
    Str255 Name;              // the volume's name
    SInt16 Unbenutzt = 0;     // not used by the window
    SInt16 Vrefnum = 0;
    UInt8 Kleinesvolume = 0;  // total size at most 2 MB
    UInt8 Gesperrt = 0;
    SInt32 Wurzelid = 2;      // folder id of the volume's root (its mount point)
};

struct Mfpfadeintrag {
    Str255 Name;              // the folder's name
    SInt16 Vrefnum = 0;
    SInt32 Ordnerid = 0;      // the folder's own id
};
