// Filling an image's IPTC record from its EXIF data. Until they are built
// their routines are stand-ins (NewImageStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct ExifInfo;

// Metadata: fills empty IPTC fields from the EXIF data.
void EXIFtoANPAAuswerten(ExifInfo* exif, Handle& iptc, SInt32 kind, bool switch1, bool switch2,
                         const Str255& fileName);
