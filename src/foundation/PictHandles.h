// Pictures (PICT handles) made from images. Until they are built their
// routines are stand-ins (ContextFoundationStandIns.cpp): each records its
// call in the stand-ins' call log and does the least that is sound; a command
// of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// A picture of the image's selection (width and height of the selection,
// the resolution, the selection mask); nil when it cannot be made. The
// stand-in records its call and answers nil.
Handle Picthandleerzeugen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 aufloesungx, SInt32 aufloesungy);
