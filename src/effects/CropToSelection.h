// Cropping an image to its selection (CropToSelection.cpp).
#pragma once

struct Bildrec;

void Abschneiden(Bildrec* bild);                // crop to the selection
