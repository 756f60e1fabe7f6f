// Text layers of an image. Until they are built their routines are stand-ins
// (CloseImageStandIns.cpp, DrawingStandIns.cpp, EditWindowStandIns.cpp,
// SaveWindowStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Text layers: frees the layer table; nothing makes one yet, so the stand-in
// only clears the fields.
void Pvdeletelayers(Bildrec* bild);

// The text layers over the image (the layer table is not built yet).
void Textlayersausgeben(Bildrec* bild);

void Flattenlayer(Bildrec* bild, SInt32 flag);

// Renders the visible layers into the flattened background the writers save.
void Pvcreateflattenbackground(Bildrec* bild);

// Makes layer `index` current and invalidates the window.
void Pvactivatelayer(Bildrec* bild, SInt32 index);
