// Movie and PICS output.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// PICS files (save code 17): adds the image's frames to a PICS file.
bool Picssichern(Bildrec* bild, const FSSpec& datei, SInt32 a, SInt32 b, SInt32 c, SInt32 d);
