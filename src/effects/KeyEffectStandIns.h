// Stand-in for the scaling routine that the keys of an image window call
// before it exists (scaling the image to the stored size of a selection).
// The effects' own issue replaces it with the real routine of the same name.
// It records its call in the shared stand-in log (windows/WindowStandIns.h),
// says in an alert that it is not available yet and changes nothing.
// Cropping, burning the zoom in and the pixel information are in
// effects/EffectCommandStandIns.h.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Bildskalieren(Bildrec* bild, double faktorx, double faktory, SInt32 breite, SInt32 hoehe, SInt32 a, SInt32 b);
