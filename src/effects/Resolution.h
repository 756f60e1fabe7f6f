// The resolution of an image and resampling it to its displayed size. Until
// they are built their routines are stand-ins (EffectBatchStandIns.cpp,
// EffectCommandStandIns.cpp): each records its call in the stand-ins' call
// log and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Resamples the image so that its printed size stays at the new resolution
// (dots per inch) and sets the resolution.
OSErr Umbrennen(Bildrec* bild, double xaufloesung, double yaufloesung, bool batch);

void Aufloesung(Bildrec* bild);                 // resolution dialog
