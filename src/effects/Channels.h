// The colour channels of an image. Until they are built their routines are
// stand-ins (EffectBatchStandIns.cpp, EffectCommandStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Makes the grey picture of `maske` the image's alpha channel.
OSErr Combinewithalpha(Bildrec* bild, Bildrec* maske, bool batch);

void Splitchannels(Bildrec* bild);

void Splitchannelssub(Bildrec* bild);

void Joinchannels(Bildrec* bild);

void Mergeframesintowindow(Bildrec* bild);
