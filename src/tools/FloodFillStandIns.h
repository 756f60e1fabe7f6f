// Stand-in for the seed fill that builds the magic wand's mask, which the
// selection tools call before the fill tool's module exists. The fill tool's
// own issue replaces it with the real routine of the same name.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Marks in a one-bit mask of the image's size the connected pixels around
// (x, y) that match the clicked colour within the tolerance. The stand-in
// records its call, tells the user that the magic wand is not available yet
// and answers unimpErr with nothing marked.
OSErr FloodMask(Bildrec* bild, SInt32 x, SInt32 y, SInt32 toleranz);
