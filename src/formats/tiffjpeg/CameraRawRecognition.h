// Camera raw files recognised by their extension.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/text/PascalStrings.h"

// True when the upper-case extension (without the dot) names a camera raw
// file.
bool Extensionindicatesadcrawfile(const Str255& endung);
