// Copy as: the selection (or the whole image) put on the clipboard at a
// chosen size, given as a printed size in centimetres or inches, as a
// percentage, or as a resolution (DLOG 141).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Runs the dialog and, on OK, copies to the clipboard at the chosen size.
void Kopierenals(Bildrec* bild);

void Kopierenutil_init();

namespace pv::processing {

// The dialog's values: the mode (1 size, 2 percentage, 3 resolution), the
// percentage (1 to 500), the resolution (1 to 1000 dpi) and the printed size
// in centimetres (metric) or inches of a source of quellbreite x quellhoehe
// pixels at 72 per inch.
struct Kopierenalsrec {
    SInt16 modus = 2;
    SInt16 prozent = 100;
    SInt16 aufloesung = 72;
    double breite = 0;
    double hoehe = 0;
    bool metrisch = false;
    SInt32 quellbreite = 0;
    SInt32 quellhoehe = 0;
};

// The starting values for the image's zoom and resolution.
Kopierenalsrec Kopierenalsanfang(SInt32 quellbreite, SInt32 quellhoehe, double zoomx, double zoomy,
                                 double xaufloesung, bool metrisch);
// Takes the typed values by the mode: the size as typed (mode 1), the
// percentage (mode 2) or the resolution (mode 3) with the values that follow
// from it; a percentage or resolution below 1 changes nothing.
void Kopierenalssynchronisieren(Kopierenalsrec& r, double breite, double hoehe, double prozent, double aufloesung);
// The pixel size the copy gets.
void Kopierenalspixel(const Kopierenalsrec& r, SInt32& w, SInt32& h);

}  // namespace pv::processing
