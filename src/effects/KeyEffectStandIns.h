// Stand-ins for the effect routines that the keys of an image window call
// before they exist: cropping to the selection, burning a zoom into the
// pixels, scaling and the pixel information dialog. The effects' own issue
// replaces each with the real routine of the same name. Each records its call
// in the shared stand-in log (windows/WindowStandIns.h), says in an alert
// that it is not available yet and changes nothing.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Abschneiden(Bildrec* bild);
void Einbruzeln(Bildrec* bild, bool undo, SInt32 methode);
void Bildskalieren(Bildrec* bild, double faktorx, double faktory, SInt32 breite, SInt32 hoehe, SInt32 a, SInt32 b);
void Pixmapinformation(Bildrec* bild);
