// Colour-space operations on an image.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Farbraum(Bildrec* bild, SInt32 a, SInt32 art, SInt32 b);
