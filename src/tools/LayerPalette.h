// The layer palette of an image window. Until they are built their routines
// are stand-ins (DrawingToolStandIns.cpp, ToolPaletteStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/ui/MacWindows.h"

struct Bildrec;

void Redrawlayerfenster(Bildrec* bild);

// Showing or hiding a palette. No palette is made yet, so showing does
// nothing; hiding an open palette disposes its window and clears its field.
void Layerfenstertoggeln(WindowRef window);
