// Gamma correction of an image.
#pragma once

struct Bildrec;

void Gammakorrektur(Bildrec* bild);
