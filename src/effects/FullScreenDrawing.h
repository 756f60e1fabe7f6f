// An image drawn into a full-screen rectangle of the current port: centred
// and scaled by the slide show's scale mode, optionally tiled over the whole
// rectangle; colour matched to the display and blended over white through
// its alpha channel first when those apply.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// The slide show's scale modes.
enum : SInt32 {
    kVollbildverkleinern = 0,   // shrink to fit, proportions kept, centred
    kVollbildeinpassen = 1,     // shrink or enlarge to fit, centred
    kVollbildfaktor2 = 2,       // fit with a power-of-two factor, centred
    kVollbildprozent = 3,       // the percentage, shrunk to fit when needed, centred
};

// Draws the image into `schirm` of the current port, placed by `modus` (any
// other value leaves it at the top-left corner of the port, unscaled) and
// `prozent` (mode 3), tiled when `kacheln`.
void Dovollbildausgeben(Bildrec* bild, const Rect& schirm, bool kacheln, SInt32 modus, SInt32 prozent);

namespace pv::effects {
// Where the image of breite x hoehe goes in `schirm` by the scale mode.
Rect Vollbildziel(SInt32 breite, SInt32 hoehe, const Rect& schirm, SInt32 modus, SInt32 prozent);
// The first tile of the tiling: `ziel` stepped left and up by whole tiles
// until its corner is at or left of and above the corner of `schirm`.
Rect Erstekachel(Rect ziel, const Rect& schirm);
}  // namespace pv::effects
