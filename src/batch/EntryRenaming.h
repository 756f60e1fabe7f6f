// Renaming the entries of a batch file list by the rename settings (batch
// code 22).
// Until they are built their routines are stand-ins
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"

struct Mfdateirec;

bool Dokumentumbenennen(Mfdateirec* eintrag, SInt32& laufindex, SInt16 durchgang);
