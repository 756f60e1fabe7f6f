// Colour and frame effects of the Effects menu: border, sepia, colourising,
// drop shadow, removing bluish marks and the live-preview grid options (the
// pixel work is in processing/EffectKernels.h). The strip of frames and the
// single video effect are stand-ins (EffectCommandStandIns.cpp) that say in
// an alert that they are not available.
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
