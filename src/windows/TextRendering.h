// Text rendering and the tool cursors of image windows. Until they are built
// their routines are stand-ins (DrawingStandIns.cpp, ToolOptionStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The transparent colour: windows/SelectionMarquee.h.
// The text tool's box with its text (nothing drawn yet).
void Textboxausgeben(Bildrec* bild);

// Rebuilds the large cursor of a painting tool.
void Toolcursorerzeugen(SInt16 werkzeug, Bildrec* bild, bool quelle, SInt32 dh, SInt32 dv);
