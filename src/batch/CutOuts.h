// Cut-out pictures on backgrounds (batch code -1).
// Until they are built their routines are stand-ins
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"

struct Mfrec;

bool Hintergruendeladen(Mfrec* mf);
void Freistellermontage(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel);
