// The Services-menu handler of image windows. Until they are built their
// routines are stand-ins (NewImageStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Bridges: installs the Services-menu handler of the window.
void PrvInstallServiceHandler(WindowRef window, EventHandlerUPP handler, Bildrec* bild);
