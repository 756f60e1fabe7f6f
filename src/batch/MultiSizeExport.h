// Multi-size export (batch code 30).
// Until they are built their routines are stand-ins
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"

void Mehrfachgroessenexport(const FSSpec& quelle, const FSSpec& ziel);
