// Stand-ins for the selection operations of the image windows and the
// palette helpers of the effects that the marquee and transparency code
// call. Each records its call in the shared stand-in log
// (windows/WindowStandIns.h); the owning parts replace them with their real
// routines of the same names.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Ends the selection; with `ablegen` a floating selection is put down into
// the image first. The stand-in only forgets the selection outline (the
// floating pixels are not stamped yet).
void Markierungloeschen(Bildrec* bild, bool ablegen, bool neuzeichnen);
// A palette index that no pixel of the image uses; -1 when every index is in
// use. The stand-in answers -1.
SInt32 Getunusedcolorindex(Bildrec* bild);
