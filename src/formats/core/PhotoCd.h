// Photo CD access beyond the reader (formats/core/LaterCoreReaders.h).
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// The serial number of the Photo CD disc on a volume; empty when it cannot
// be read.
Str255 Pcdgetpcdserial(SInt16 vrefnum);
