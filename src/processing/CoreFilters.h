// The built-in image filters on an image (processing/filters/): a filter's
// parameter dialog, the chooser of every built-in filter, and the rendering.
#pragma once

#include <vector>

struct Bildrec;
struct Filtereintrag;
struct Eingebautesfilter;
struct Filterwert;

// The filter of the entry (a built-in filter: Coreimage set, its identifier
// in Coreimagekennung) on the image, with its parameter dialog (DLOG 147):
// one row per parameter, a slider where the parameter has a range, a colour
// swatch that opens the colour picker. OK saves one undo level and renders
// the filter into the image, inside the selection's shape when there is one
// (the selection's pixels are put down first); Cancel changes nothing.
void Corefilter(Bildrec* bild, Filtereintrag* filter);
// The chooser (DLOG 31000): a popup of every built-in filter with its
// description; OK opens the chosen filter's dialog.
void Corefilterauswahl(Bildrec* bild);
// Renders the filter with the values into the image (made 32-bit first when
// it is not), inside the selection's shape; marks the image changed. False
// when nothing was rendered.
bool Corefilteranwenden(Bildrec* bild, const Eingebautesfilter& filter, const std::vector<Filterwert>& werte);
