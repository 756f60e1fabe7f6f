// Reading the metadata of a file by its kind.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"

bool ReadFileMetadata(const FSSpec& datei, bool& hatiptc, bool& hatxmp);
