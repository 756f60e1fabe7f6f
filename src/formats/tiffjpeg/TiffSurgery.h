// TIFF file surgery: repair and JPEG stream splitting.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

OSErr Repairtiff(const FSSpec& quelle, const FSSpec& ziel, const FSSpec& referenz);
OSErr Splitjpegstream(const FSSpec& quelle, const FSSpec& ziel);
