// Editing and writing the IPTC data of browser files. Until they are built
// their routines are stand-ins (BrowserContextCommandStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

void Browseriptcaendern(Browserrec* browser, SInt16 art);
