// Metadata-store searches of the browser. Until they are built their routines
// are stand-ins (BrowserEventStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

void Browserdospotlightsearch(Browserrec* browser, SInt32 a, SInt32 b, SInt32 c);
