// Texts of an image's information. Until they are built their routines are
// stand-ins (ContextToolStandIns.cpp, ToolBatchStandIns.cpp): each records
// its call in the stand-ins' call log and does the least that is sound; a
// command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Image pixel coordinates as texts in the measuring unit of the settings.
// The stand-in writes whole pixels.
void Koordinatenumrechnen(SInt32 x, SInt32 y, Str255& xtext, Str255& ytext, const Bildrec* bild);

// The text of one information field of an image.
OSErr Getpictureinformation(Bildrec* bild, SInt32 feldcode, Str255& text);
