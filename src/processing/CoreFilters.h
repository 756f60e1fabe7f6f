// Filters of the system's image filter library.
#pragma once

struct Bildrec;
struct Filtereintrag;

// A filter of the library on the image, with its parameter dialog.
void Corefilter(Bildrec* bild, Filtereintrag* filter);
