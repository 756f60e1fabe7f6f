// The mouse-down dispatch and the follow-up of a finished scanner
// acquisition.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

// `part` and `window` are what FindWindow gave for the click.
void Mausklickauswerten(const EventRecord& event, SInt16 part, WindowRef window);
void Twainnachbearbeiten();
