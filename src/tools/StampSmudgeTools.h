// The stamp, smudge, red-eye and transparency tools. Until they are built
// their routines are stand-ins (ToolRoutineStandIns.cpp): each records its
// call in the stand-ins' call log and does the least that is sound; a command
// of its own says in an alert that it is not available.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

void Werkzeugtransparent(Bildrec* bild);

void Werkzeugstempel(Bildrec* bild, Point where, bool option);

void Werkzeugsmudge(Bildrec* bild, Point where);

void Werkzeugredeye(Bildrec* bild, Point where);
