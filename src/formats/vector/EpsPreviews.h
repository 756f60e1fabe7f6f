// EPS previews.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"

// Adds a TIFF preview to an EPS file.
bool Epsfaddtiffpreview(const FSSpec& datei);
