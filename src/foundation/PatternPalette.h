// The pattern palette. Until they are built their routines are stand-ins
// (DrawingToolStandIns.cpp, ToolOptionStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Palette drawing: each erases the palette window (nothing more yet).
void Musterfensterinhaltzeichnen(Bildrec* bild, WindowRef window, SInt16 muster);

// The pattern pop-up anchored at the tool box point (h, v); true when a
// pattern was chosen. The stand-in answers false.
bool Musterpopupauswahl(Bildrec* bild, SInt32 h, SInt32 v, SInt16& muster, const Rect& feld);
