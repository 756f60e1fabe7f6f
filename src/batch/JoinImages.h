// Joining images into one picture (batch codes 7 and 29): the join step
// places each image into the composite held by the batch record; the
// composite is saved when a grid is full and at the end of the run.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Verbindenschritt(Mfrec* mf, Mfdateirec* eintrag, SInt32& nummer, const FSSpec& ziel, SInt16 zielposition);
void Concatbeenden(Mfrec* mf, const FSSpec& ziel, SInt16 zielposition, SInt32 nummer);
