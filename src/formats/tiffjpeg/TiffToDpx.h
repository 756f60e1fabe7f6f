// 16-bit TIFF to 10-bit DPX conversion.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"

struct Mfrec;

bool Tiff16todpx10(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel);
