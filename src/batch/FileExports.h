// Per-file text and metadata exports (batch codes 11, 14, 18 and 23).
// Until they are built their routines are stand-ins
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Iptcexportieren(Mfrec* mf, Mfdateirec* eintrag);
bool Mittelwerteschreiben(Mfrec* mf, Mfdateirec* eintrag);
bool Metadatenuebertragen(Mfrec* mf, Mfdateirec* eintrag, const FSSpec& ziel);
bool Exiftextexportieren(Mfrec* mf, Mfdateirec* eintrag);
