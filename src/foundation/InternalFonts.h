// The internal font list: four fonts named in the application's resources
// ('TEXT' 500 to 503), with their font numbers, from which the program's
// language code also comes. Until the list is read (the stand-ins in
// FoundationLoopStandIns.cpp), every internal font is the application font.
#pragma once

#include "platform/MacTypes.h"

// Reads the list of the application's internal fonts (once, at start-up).
void Initinternalfontlist();
// Font number of internal font k (0 the small, 1 the standard font of lists).
SInt16 InternalFontNumber(int k);

// Foundation: the current port's font becomes the interface font (internal
// font 0) or the system font (internal font 1).
void Genevasetzen();

void Systemfontsetzen();
