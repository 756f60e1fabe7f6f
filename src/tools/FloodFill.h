// The fill tool and the flood fill. Until they are built their routines are
// stand-ins (FloodFillStandIns.cpp, ToolRoutineStandIns.cpp): each records
// its call in the stand-ins' call log and does the least that is sound; a
// command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Marks in a one-bit mask of the image's size the connected pixels around
// (x, y) that match the clicked colour within the tolerance. The stand-in
// records its call, tells the user that the magic wand is not available yet
// and answers unimpErr with nothing marked.
OSErr FloodMask(Bildrec* bild, SInt32 x, SInt32 y, SInt32 toleranz);

void Werkzeugfuellen(Bildrec* bild, Point where);
