// Import and conversion through the system image services.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

OSErr PrvConvertToTIFF(const FSSpec& quelle, const FSSpec& ziel);
OSErr PrvConvertToOpenEXR(const FSSpec& quelle, const FSSpec& ziel);
