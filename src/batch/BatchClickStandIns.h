// Stand-ins for the batch window's mouse routines that the mouse-down
// dispatch calls. Batch conversion's issue replaces them with the real
// routines of the same names. Each records its call
// (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Mfrec;

// A click into the batch window (local point).
void Klickinmehrfach(Mfrec* mf, Point where, WindowRef window, const EventRecord& event);
// Resizing the batch window (global point).
void Mehrfachgroesseaendern(Mfrec* mf, Point where);
