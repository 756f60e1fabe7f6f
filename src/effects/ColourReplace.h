// Counting, replacing and swapping colours. Until they are built their
// routines are stand-ins (EffectBatchStandIns.cpp, EffectCommandStandIns.cpp,
// EffectMenuStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Replaces the colour `von` by `nach` within the tolerance.
OSErr Dofarbeersetzen(Bildrec* bild, const RGBColor& von, const RGBColor& nach, SInt32 toleranz, bool batch);

void Farbentauschen(Bildrec* bild);

void Suchernundersetzen(Bildrec* bild);  // find and replace a colour
