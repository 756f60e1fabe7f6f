// Printing an image (ImagePrinting.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Prints the image (`dialog`: show the print dialog; font name and size of
// the caption, empty and 0 for the printing settings' own; copies).
void Bild_drucken(Bildrec* bild, bool dialog, const Str255& fontName, SInt16 fontSize, SInt32 copies);
