// Renaming, sorting and resource-fork jobs (batch codes 35, 37, 39 and 40).
// Until they are built their routines are stand-ins
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfdateirec;

bool Nachkameraordnen(Mfdateirec* eintrag, const FSSpec& ziel);
bool Doresourceloeschen(FSSpec datei);
bool Namensschreibweise(Mfdateirec* eintrag, SInt16 gross);
