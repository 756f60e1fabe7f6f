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
// Moves the unskew handle nearest the mouse one pixel for an arrow key.
void Unskewtaste(Bildrec* bild, SInt16 tastencode);
// Moves the current slice by (dv, dh).
void Moveslice(Bildrec* bild, SInt32 dv, SInt32 dh);
// Keys for the information palette's comment field and the film palette's
// delay field.
void Tasteininfofenster(Bildrec* bild, const EventRecord& event);
void Tasteinfilmfenster(Bildrec* bild, unsigned char zeichen);
