// Joining images into one picture (batch codes 7 and 29).
// Until they are built their routines are stand-ins
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Verbindenschritt(Mfrec* mf, Mfdateirec* eintrag, SInt32& nummer, const FSSpec& ziel, SInt16 zielposition);
void Concatbeenden(Mfrec* mf, const FSSpec& ziel, SInt16 zielposition, SInt32 nummer);
