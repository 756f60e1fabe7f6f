// The coordinates palette and the measure tool. Until they are built their
// routines are stand-ins (DrawingToolStandIns.cpp, NewImageStandIns.cpp,
// ToolOptionStandIns.cpp, ToolRoutineStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/MacTypes.h"

struct Bildrec;

// Tools: shows (or hides) the coordinates palette.
void Koordinatentoggeln(Bildrec* bild);

void Redrawkoordinaten(Bildrec* bild);

// The measure mode menu at the tool box point (h, v).
void Messenmodusaendern(Bildrec* bild, SInt32 h, SInt32 v);

void Werkzeugmessen(Bildrec* bild, Point where);
