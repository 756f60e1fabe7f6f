// Stand-ins for routines of the image window's tools and palettes that the
// shell calls before the tools exist. The tools' own issue replaces them.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"

struct Bildrec;

// Ends a special click mode of the image (clears the mode; nothing is drawn
// for it yet).
void Sonderfunktionaus(Bildrec* bild);
