// Stand-ins for running plug-in filters. The image processing issue
// replaces them with the real routines of the same names. Neither kind of
// filter can run on this system yet: each records its call
// (windows/WindowStandIns.h) and leaves the image unchanged.
#pragma once

struct Bildrec;
struct Filtereintrag;

// A Core Image filter on the image, with its parameter dialog.
void Corefilter(Bildrec* bild, Filtereintrag* filter);
// A classic plug-in filter on the image; with aboutOnly set (and no image)
// only the plug-in's about box is shown.
void Photoshopfilter(Bildrec* bild, Filtereintrag* filter, bool aboutOnly);
