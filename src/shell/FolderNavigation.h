// Stepping an image window through the image files of its folder: the next
// or previous file is read and replaces the window's content.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// One step (+1 next, -1 previous) from the shown file. Asks about unsaved
// changes first; at the end (start) of the folder alert 2007 (2008) offers
// to go on with the first (last) file. Main thread only.
void Bildimordner(Bildrec* bild, SInt32 richtung);

// Asks the window's background loading task to read the file after the
// shown one. Windows have no such task in this version: nothing happens.
void Fetchnextimage(Bildrec* bild);
