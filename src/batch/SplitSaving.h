// Split saving, colour gathering, the batch movie (batch codes 8, 38, 1 and
// 2) and the events served during a run.
// Serving events acts on no click of the batch window.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Aufgeteiltspeichern(Mfdateirec* eintrag, const FSSpec& ziel, SInt16 zielposition);
bool Farbensammeln(Mfdateirec* eintrag, Handle histogramm, SInt32& pixelsumme);
void Batchfilmerzeugen(Mfrec* mf, const FSSpec& film);
// Serves pending events once during a run (the batch window, the progress
// dialog, other windows).
void Mfereignisbehandeln(bool warten, Mfrec* mf);
