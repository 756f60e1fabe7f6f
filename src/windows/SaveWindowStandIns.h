// Stand-ins for the layer services of the image windows that the save
// routine calls. The layers' own issue replaces them; until then each
// records its call (windows/WindowStandIns.h) and changes nothing: without
// layers the image's own pixels are what a writer saves.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Renders the visible layers into the flattened background the writers save.
void Pvcreateflattenbackground(Bildrec* bild);
// Makes layer `index` current and invalidates the window.
void Pvactivatelayer(Bildrec* bild, SInt32 index);
