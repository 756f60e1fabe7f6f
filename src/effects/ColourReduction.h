// The colour-reduction dialog: how the palette of an indexed image is built
// (an optimal palette with reserved entries and its quantiser, the system
// palette, the custom colour table, a palette file) and whether to dither.
// Its settings are the depth change's (processing/DepthChange.h), which does
// the conversion.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kFarbreduktiondialog = 153;
inline constexpr SInt16 kFarbreduktiondialogposslot = 153;

// Number of colours of the custom colour table G_palettearr: 256 until a
// palette file is loaded into it here.
extern SInt32 G_paletteanz;

// The menu command: the dialog, then (with its Convert button) the depth
// change of the image to 4 bits (a custom palette of at most 16 colours) or
// 8 bits with the settings chosen, with one undo level.
void Farbreduktionsparameter(Bildrec* bild);
