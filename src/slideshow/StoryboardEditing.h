// Editing a storyboard: its clicks and keys. Until they are built their
// routines are stand-ins (SlideshowClickStandIns.cpp,
// SlideshowKeyStandIns.cpp): each records its call in the stand-ins' call
// log and changes nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"

struct Storyboardrec;

// A click into a storyboard (local point).
void Klickinstoryboard(Storyboardrec* storyboard, Point where, WindowRef window, const EventRecord& event);
void Tasteinstoryboard(Storyboardrec* storyboard, SInt16 tastencode, unsigned char zeichen, const EventRecord& event);

bool Storyboardselectionavailable(Storyboardrec* storyboard);

void Storyboardinsertrow(Storyboardrec* storyboard, SInt32 zeile);

void Storyboarddeleterow(Storyboardrec* storyboard, SInt32 zeile);

void Storyboardinvers(Storyboardrec* storyboard);

void Storyboarddokumenteinfuegen(Storyboardrec* storyboard, Point lokal);
