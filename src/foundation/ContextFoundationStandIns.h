// Stand-ins for the foundation's settings dialogs of the file-list and
// layout windows and for the picture of a selection, which the contextual
// menus call and which are not built yet.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The page settings dialogs of the file-list window and of layouts: record
// their call and tell the user that the command is not available.
void Dateilisteparameter();
void Layoutparameter();
// A picture of the image's selection (width and height of the selection,
// the resolution, the selection mask); nil when it cannot be made. The
// stand-in records its call and answers nil.
Handle Picthandleerzeugen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 aufloesungx, SInt32 aufloesungy);
