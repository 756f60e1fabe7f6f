// Keys in the browser window. Until they are built their routines are
// stand-ins (BrowserKeyStandIns.cpp): each records its call in the stand-ins'
// call log and does the least that is sound; a command of its own says in an
// alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"

struct Browserrec;

void Tasteinbrowser(Browserrec* browser, SInt16 tastencode, unsigned char zeichen, bool apfel, bool shift, bool alt, bool ctrl, const EventRecord& event);
