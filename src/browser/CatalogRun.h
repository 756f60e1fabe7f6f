// The catalog run: web and image catalogs made from a file list (batch codes
// 5 and 6; kind 0 web catalog, 1 image catalog).
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Mfrec;
struct Mfdateirec;

bool Kataloganlegen(Mfrec* mf, SInt16 art);
bool Katalogergaenzen(Mfrec* mf, Mfdateirec* eintrag, SInt16 art);
bool Katalogwegschreiben(Mfrec* mf, const Str255& name, SInt16 art);
void Katalogschliessen(Mfrec* mf);
