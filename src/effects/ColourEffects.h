// Colour and frame effects of the Effects menu. Until they are built their
// routines are stand-ins (EffectBatchStandIns.cpp,
// EffectCommandStandIns.cpp): each records its call in the stand-ins' call
// log and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Drop shadow of the given distance in the image's background colour.
OSErr Shadoweffekt(Bildrec* bild, bool mitdialog, SInt32 abstand);

// Sepia toning.
OSErr Dosepia(Bildrec* bild, bool batch);

void Liveoptionen();

void Addborder(Bildrec* bild);

void Docolorize(Bildrec* bild);

void Quicktimesingleeffect(Bildrec* bild, SInt32 mitdialog);

void Removeblue(Bildrec* bild);

void nativeConvertToFilmstrip(Bildrec* bild);
