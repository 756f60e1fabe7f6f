// The host for classic plug-in filters.
#pragma once

struct Bildrec;
struct Filtereintrag;

// A classic plug-in filter on the image; with aboutOnly set (and no image)
// only the plug-in's about box is shown.
void Photoshopfilter(Bildrec* bild, Filtereintrag* filter, bool aboutOnly);
