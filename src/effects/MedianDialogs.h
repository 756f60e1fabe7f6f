// The median filter dialog (DLOG 414: radius 1 to 5 with live preview; on
// OK processing/MedianFilters.h over the selection's pixels or the whole
// 32-bit image) and the variable colour reduction dialog (DLOG 178: a number
// of colours from 2 to 256, the preview reduced to an optimal palette of that
// many colours with its swatches; on OK the image becomes indexed at the
// smallest depth that holds them).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kMediandialogid = 414;
inline constexpr SInt16 kMediandialogposslot = 49;
inline constexpr SInt16 kFarbanzahldialogid = 178;
inline constexpr SInt16 kFarbanzahldialogposslot = 68;

void Median(Bildrec* bild);

void Farbtiefevariabel(Bildrec* bild);

// The depth that holds n colours: 1, 2, 4 or 8 bits.
SInt32 Farbanzahltiefe(SInt32 n);
// The number of distinct colours among the first 2^depth palette entries of
// an indexed image; 256 for deeper images.
SInt32 Palettenfarbanzahl(const Bildrec* bild);
