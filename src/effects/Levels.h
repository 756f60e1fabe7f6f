// Levels and automatic levels. Until they are built their routines are
// stand-ins (EffectBatchStandIns.cpp, EffectCommandStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Automatic levels (`art` the three-way choice of the action).
OSErr Autolevel(Bildrec* bild, SInt32 modus, SInt32 art, bool batch);

void Levels(Bildrec* bild, SInt32 modus);
