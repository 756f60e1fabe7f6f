// The scale dialog for raw samples: before samples whose useful range
// differs from file to file (16- or 32-bit integers, 32- or 64-bit floats)
// become 8-bit grey, the user chooses the range of values that maps onto
// black to white. Until the dialog is built, its stand-in
// (RawScaleDialogStandIns.cpp) answers as the dialog would without
// interaction: OK with the initial low and high values.
#pragma once

#include "platform/MacTypes.h"

// `daten` holds `breite` x `hoehe` samples of kind `art` (0 16-bit, 1 32-bit
// integer, 2 64-bit float, 3 32-bit float) in host byte order; `tief` and
// `hoch` are the range in and the chosen range out, `anfangtief` and
// `anfanghoch` the values the dialog starts with. With `ohnedialog` nothing
// is asked and nothing changes. `skalierung` is the caller's remembered
// scale (nil for none). 0 for OK, -128 when the user cancelled.
SInt32 PasPVDoGetScaleValuesForRaw(void* daten, SInt32 breite, SInt32 hoehe, SInt32 art, double& tief, double& hoch,
                                   double anfangtief, double anfanghoch, SInt32 reserviert, bool ohnedialog,
                                   SInt32 laenge, void* skalierung);
