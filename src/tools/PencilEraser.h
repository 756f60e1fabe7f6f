// The pencil and eraser tools and colour sampling. Until they are built their
// routines are stand-ins (ContextToolStandIns.cpp, ToolRoutineStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// The colour of image pixel (h, v): its colour-table index and colour. The
// stand-in gives index 0 and black and answers false.
bool Punktfarbeholen(Bildrec* bild, SInt32 h, SInt32 v, SInt16& index, RGBColor& farbe, SInt32 art);

void Werkzeugmalenoderradieren(Bildrec* bild, Point where, SInt16 art, bool shift);

void Werkzeugabtasten(Bildrec* bild, bool command, bool shift);
