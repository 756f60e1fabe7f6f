// Pasting from and copying to the clipboard. Until they are built their
// routines are stand-ins (ClipboardStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Puts the selection (breite x hoehe) on the clipboard; without `behalten`
// the selection is deleted afterwards (Cut). `ganzesbild` copies the whole
// image, `transfermodus` applies the selection's transfer mode.
void Clipboardsetzen(Bildrec* bild, SInt32 breite, SInt32 hoehe, bool behalten, bool ganzesbild, bool transfermodus);

// Takes the clipboard's picture: as a new image (`neuesbild`, the record in
// `neu`) or into `bild` as a floating selection placed at (x, y) by the
// placement code (0 to 4; -1 the point itself). False when nothing was pasted.
bool Clipboardholen(Bildrec*& neu, bool neuesbild, SInt32 x, SInt32 y, SInt32 art, SInt32 platzierung, Bildrec* bild);
