// The special functions of the tool box. Until they are built their routines
// are stand-ins (ContextToolStandIns.cpp, DrawingToolStandIns.cpp,
// ToolBatchStandIns.cpp, ToolRoutineStandIns.cpp, ToolStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Counts the selected pixels and tells the user.
void Countpixelsofselection(Bildrec* bild);

// Rotation of a buffer by degrees; not available yet: the buffer is left as
// it is.
void Dorotategworld(Bildrec* bild, GWorldPtr* gw, double grad, bool zuschneiden, bool proportional);

// White balance: the colour (rot, gruen, blau; 0 to 255) becomes white.
OSErr Sonderfunktionweissabgleich(Bildrec* bild, bool mitpunkt, SInt32 rot, SInt32 gruen, SInt32 blau);

void Werkzeugweissabgleich(Bildrec* bild, Point where);

void Sonderfunktionausfuehren(Bildrec* bild, Point where);

// Ends a special click mode of the image (clears the mode; nothing is drawn
// for it yet).
void Sonderfunktionaus(Bildrec* bild);
