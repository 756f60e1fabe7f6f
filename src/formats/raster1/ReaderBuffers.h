// The image's own pixel buffer as the readers of further raster formats make
// it, and its release when a read is stopped.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Sets the image's width, height and depth and makes its pixel buffer and
// colour table from its palette. Sizes beyond the pixel ceiling count as out
// of memory; a failure is shown with the status alert in `modus` (empty
// file name) and leaves no buffer. True when the buffer was made.
bool Bildpuffermachen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus);
// Frees the image's pixel buffer and colour table.
void Bildpufferfreigeben(Bildrec* bild);
