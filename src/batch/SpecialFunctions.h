// The batch's special functions on camera raw, IPTC and TIFF files.
// Until they are built their routines are stand-ins
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Crwtopsd(Mfdateirec* eintrag, const FSSpec& ziel);
bool Convertiptc(Mfdateirec* eintrag, const FSSpec& ziel, SInt16 code);
bool Tiffchangediroffset(Mfrec* mf, const FSSpec& datei, const SInt32 (&werte)[4]);
bool Fixlumixfz20(const FSSpec& datei);
