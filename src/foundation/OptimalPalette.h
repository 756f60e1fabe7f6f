// The optimal palette of an image: a 3-D colour histogram with c bits per
// component, and the median cut that chooses the palette from it.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// One box of the median cut: inclusive cell bounds on the three axes
// (a high bound below its low bound marks an empty box), volume, centre and
// sort key.
struct Farbbox {
    SInt32 rotmin, rotmax, gruenmin, gruenmax, blaumin, blaumax;
    SInt32 volumen;
    SInt32 rotmitte, gruenmitte, blaumitte;
    SInt32 schluessel;
};

// Adds the pixels of a pixel area (depth 4, 8, 16 or 32; the palette gives
// the colours of the indexed depths) to the histogram of 2^(3c) 32-bit
// counts, cleared first with `loeschen`. Depths 1 and 2 count nothing.
void Histogramm3dberechnen(Handle histogramm, SInt16 tiefe, SInt32 breite, SInt32 hoehe, Ptr basisadresse,
                           const RGBColor* palette, bool loeschen, SInt32 zeilenbytes, SInt16 bitsprokomponente);
// Fills the 2^tiefe entries of the palette: white at 0, up to n colours of the
// median cut from 1 on, with `reservieren` the image's foreground and
// background colours after them (unless black or white), black at the last
// entry and every other entry. False when the working storage could not be
// had (the palette is left alone).
bool Optimalepalettebestimmen(Bildrec* bild, Handle histogramm, SInt16 tiefe, SInt16 anzahl, RGBColor* palette,
                              bool reservieren, SInt16 bitsprokomponente);
// Shrinks box `index` to the cells that hold pixels and sets its volume.
void Farbboxeinpassen(const UInt32* histogramm, Farbbox* boxen, SInt32 index, SInt16 bitsprokomponente);
// Splits box `index` at the median of its longest side into itself and a new
// box at the end of the list; the count grows by one.
void Farbboxteilen(const UInt32* histogramm, Farbbox* boxen, SInt32 index, SInt16 bitsprokomponente,
                   SInt32& anzahl);
