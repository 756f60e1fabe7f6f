// The histogram of an image.
#pragma once

struct Bildrec;

void Histogrammanzeigen(Bildrec* bild);
