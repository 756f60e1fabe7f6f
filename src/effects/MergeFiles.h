// Duplicating images and merging files into an image.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Mergefilesintoimage2(Mfrec* mf, Mfdateirec* eintrag, SInt32 anzahl, const FSSpec& ziel, SInt16 zielposition);

struct Bildrec;

void Duplicateimage(Bildrec* bild);
