// Palette operations of indexed images and colour counting. Until they are
// built their routines are stand-ins (EffectBatchStandIns.cpp,
// EffectCommandStandIns.cpp, NewImageStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// Reduces the palette to the colours the pixels use.
OSErr Dominimalepalette(Bildrec* bild, bool batch);

// Sorts the palette by RGB value.
OSErr Palettesortieren(Bildrec* bild, bool absteigend, bool batch);

void Palettesystemkonform(Bildrec* bild, SInt32 a, SInt32 b);

// Effects: replaces a 16-bit or indexed buffer by a 32-bit copy (nothing
// when the copy cannot be made).
void Convertgworldto32bit(GWorldPtr& gworld, const RGBColor* palette);
