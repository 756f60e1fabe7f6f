// Stand-ins for the tool routines that the keys of an image window call
// before the tools exist. The tools' own issue replaces each with the real
// routine of the same name. Each records its call in the shared stand-in log
// (windows/WindowStandIns.h) with its first numeric argument; moving the
// selection does the least that is sound (below).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Bildrec;

// A key for the text tool's open text box.
void Tasteintextfeld(Bildrec* bild, unsigned char zeichen, SInt16 tastencode);
// Closes the polygon's points into the selection.
void Polygonausschneiden(Bildrec* bild);
// Moves the selection by `schritt` image pixels for an arrow key code (123
// left, 124 right, 125 down, 126 up); other key codes do nothing. The
// modifiers (which move one edge in the tools' own routine) are recorded.
// Records the key code in `number` and the step in `text`.
void Markierungverschieben(Bildrec* bild, SInt16 tastencode, bool shift, bool ctrl, bool alt, SInt32 schritt);
// Moves the unskew handle nearest the mouse one pixel for an arrow key.
void Unskewtaste(Bildrec* bild, SInt16 tastencode);
// Moves the current slice by (dv, dh).
void Moveslice(Bildrec* bild, SInt32 dv, SInt32 dh);
// Keys for the information palette's comment field and the film palette's
// delay field.
void Tasteininfofenster(Bildrec* bild, const EventRecord& event);
void Tasteinfilmfenster(Bildrec* bild, unsigned char zeichen);
// Whether the image point lies inside the selection, and near its edge (the
// selection's rectangle, 3 image pixels either side of its border).
bool Punktinnerhalbmarkierung(const Bildrec* bild, SInt32 x, SInt32 y);
bool Punktnahemarkierung(const Bildrec* bild, SInt32 x, SInt32 y);
