// Printing an image. Until they are built their routines are stand-ins
// (PrintingMenuStandIns.cpp): each records its call in the stand-ins' call
// log and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Prints the image (`dialog`: show the print dialog; font name and size of
// the caption, empty and 0 for the printing settings' own; copies).
void Bild_drucken(Bildrec* bild, bool dialog, const Str255& fontName, SInt16 fontSize, SInt32 copies);
