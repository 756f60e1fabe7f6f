// Sorting imported files into folders and handing them on.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

bool Dcrawgettiff(const FSSpec& quelle, FSSpec& tiff);
OSErr Movefileandthmxmp(FSSpec& datei, SInt32 ordnerid);
