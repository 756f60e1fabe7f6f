// JPEG file utilities: removing metadata, extracting the JPEG preview of a
// camera raw file.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

OSErr Metadatenausjpegdateientfernen(const FSSpec& quelle, const FSSpec& ziel);
bool Extractjpegfromraw(const FSSpec& quelle, FSSpec& jpeg);
