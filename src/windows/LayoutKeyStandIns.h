// Stand-ins for the key routines of layout windows that the main loop's key
// rules call before they exist. Their own issue replaces each with the real
// routine of the same name. Each records its call in the shared stand-in log
// (windows/WindowStandIns.h) and changes nothing; a routine with a result
// answers that it did not take the key.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"

struct Layoutrec;

void Tasteinlayout(Layoutrec* layout, SInt16 tastencode, unsigned char zeichen, const EventRecord& event);
