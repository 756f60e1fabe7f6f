// Lines and shapes. Until they are built their routines are stand-ins
// (ToolRoutineStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

void Werkzeugelement(Bildrec* bild, Point where, SInt16 form, bool gefuellt);
