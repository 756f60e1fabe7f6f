// Vectorising an image.
#pragma once

struct Bildrec;

void Vektorisieren(Bildrec* bild);
