// The film palette of an image window. Until they are built their routines
// are stand-ins (CloseImageStandIns.cpp, DrawingToolStandIns.cpp,
// KeyToolStandIns.cpp, PaletteEventStandIns.cpp, ToolPaletteStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/MacTypes.h"

struct Bildrec;

// Closes the film palette (disposes it and clears Filmfenster).
void Filmfensterschliessen(Bildrec* bild);

void Redrawfilmfenster(Bildrec* bild);

void Tasteinfilmfenster(Bildrec* bild, unsigned char zeichen);

void Filmfenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height);

void Filmfenstergroesseaendern(Bildrec* bild, Point where);

void Filmfenstertoggeln(Bildrec* bild);
