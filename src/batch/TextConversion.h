// Text file conversion and assignment files (batch codes 9 and 10).
// Until they are built their routines are stand-ins
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Textdateikonvertieren(Mfrec* mf, Mfdateirec* eintrag, const FSSpec& ziel, bool nurzeilenenden);
bool Zuordnungsdateierzeugen(Mfdateirec* eintrag, const FSSpec& ziel);
