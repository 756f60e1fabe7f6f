// The dialogs of the module Dithern (processing/Dithering.h): the threshold
// with its after-preview, the pattern dither's options and the choice of two
// images to compare.
#pragma once

struct Bildrec;

// The threshold dialog.
void Swstich(Bildrec* bild);
// The pattern dither's options dialog.
void Ditherndialog(Bildrec* bild);
// The comparison dialog.
void Vergleichen();
