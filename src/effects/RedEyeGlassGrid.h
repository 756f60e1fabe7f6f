// Red eye, glass blocks and the overlaid grid. Until they are built their
// routines are stand-ins (EffectCommandStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

void Glassblocks(Bildrec* bild);

void Removeredeye(Bildrec* bild, const Rect& bereich);

void Removeredeyesettings();

void Overlaygrid(Bildrec* bild);
