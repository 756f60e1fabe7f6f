// The catalog run: web and image catalogs made from a file list (batch codes
// 5 and 6; kind 0 web catalog, 1 image catalog).
// The routines are in src/batch (CatalogRun.cpp and its neighbours; the
// settings and page names in batch/Catalogs.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Mfrec;
struct Mfdateirec;

bool Kataloganlegen(Mfrec* mf, SInt16 art);
bool Katalogergaenzen(Mfrec* mf, Mfdateirec* eintrag, SInt16 art);
bool Katalogwegschreiben(Mfrec* mf, const Str255& name, SInt16 art);
void Katalogschliessen(Mfrec* mf);
