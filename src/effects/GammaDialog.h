// The gamma correction's dialog (processing/GammaCorrection.h does the
// correction).
#pragma once

struct Bildrec;

// The dialog, then the correction of the selection or the image.
void Gammakorrektur(Bildrec* bild);
