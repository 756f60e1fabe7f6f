// Showing an image's GPS position. Until they are built their routines are
// stand-ins (ScriptingStandIns.cpp): each records its call in the stand-ins'
// call log and does the least that is sound; a command of its own says in an
// alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"

struct Bildrec;

// Shows the image's position on a map (mode 0 to 2).
void Pvshowingoogleearth(Bildrec* bild, SInt16 mode, const Str255& fileName);
