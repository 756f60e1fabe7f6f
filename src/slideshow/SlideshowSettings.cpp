#include "slideshow/SlideshowSettings.h"

Ordnerleseschalter Slideshowordnerleseschalter() {
    const Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    Ordnerleseschalter schalter;
    schalter.aufsteigend = s.Aufsteigend;
    schalter.originalszulassen = s.Originalszulassen;
    schalter.thumbszulassen = s.Thumbszulassen;
    return schalter;
}

bool Slideshowmenuebalkenverstecken() { return G_slideshowsettingsptr->Vollbild != 0; }
