// The text tool. Until they are built their routines are stand-ins
// (KeyToolStandIns.cpp, PaletteEventStandIns.cpp, ToolRoutineStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// A key for the text tool's open text box.
void Tasteintextfeld(Bildrec* bild, unsigned char zeichen, SInt16 tastencode);

// Commits the text tool's text into the image and ends the text field.
void Texteinbrennen(Bildrec* bild);

void Werkzeugtext(Bildrec* bild, Point where, bool option);
