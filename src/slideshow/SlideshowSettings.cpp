/*
 * Turns the global settings record into the arguments of a folder read, reading it afresh on each
 * call, so a changed setting counts from the next read.
 */
#include "slideshow/SlideshowSettings.h"

#include <algorithm>

namespace {
constexpr SInt32 kShowIgnorierliste = 26;  // the preference string of extensions a folder show skips
}  // namespace

Ordnerleseschalter Slideshowordnerleseschalter() {
    const Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    Ordnerleseschalter schalter;
    schalter.aufsteigend = s.Aufsteigend;
    schalter.originalszulassen = s.Originalszulassen;
    schalter.thumbszulassen = s.Thumbszulassen;
    return schalter;
}

bool Slideshowordnereinlesen(FSSpec& ordner, SInt32& ordnerzaehler) {
    const Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    // Sortierart is held to 0..3 and Maxtiefe to at least 1: a stored 7 is passed as 3, a depth of
    // 0 as 1.
    return Direinlesen(ordner, s.Unterordner != 0, std::clamp<SInt32>(s.Sortierart, 0, 3), s.Ordnergruppieren,
                       std::max<SInt32>(s.Maxtiefe, 1), s.Relativerordner != 0, kShowIgnorierliste, true, ordnerzaehler);
}

bool Slideshowmenuebalkenverstecken() { return G_slideshowsettingsptr->Vollbild != 0; }
