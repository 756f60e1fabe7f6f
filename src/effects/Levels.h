// Levels: the input tones between a black and a white point, with a gamma,
// mapped onto the output range between an output black and an output
// white; the levels dialog (DLOG 181) with the image's brightness
// histogram, automatic points and a live preview; automatic levels.
#pragma once

#include <array>

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kLevelsdialogid = 181;
inline constexpr SInt16 kLevelsdialogposslot = 69;
inline constexpr SInt16 kLevelsundotext = 23;
inline constexpr SInt16 kLevelsfortschrittstext = 525;  // program string of the progress dialog

// The last values of the dialog (kept on OK and on Cancel): black, white,
// output black, output white, and the gamma.
extern bool G_lastlevelgueltig;
extern SInt32 G_lastlevelwertelong[4];
extern double G_lastlevelwertreal;

// Levels of the selection's pixels or the image by depth. batch 0 is
// interactive (undo level, progress, redraw); otherwise no undo and no
// redraw, and batch is the progress mode (1: no progress dialog).
void Dolevels(Bildrec* bild, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz, SInt32 ausgabeweiss,
              SInt32 batch);

// Automatic levels: art 0 black and white point, 1 white only, 2 black only,
// from the brightness histogram with the clipping tolerance of the settings
// ("edit level tolerance"); `modus` is the progress mode, `batch` skips the
// undo level and the redraw. noErr, or paramErr without an image.
OSErr Autolevel(Bildrec* bild, SInt32 modus, SInt32 art, bool batch);

// The dialog; with `automatisch` not 0 the automatic points are applied at
// once, as if the automatic button and then OK were chosen.
void Levels(Bildrec* bild, SInt32 automatisch);

namespace pv::effects::detail {
// A selection that does not float yet is lifted into the image's floating
// selection (its area cleared in the image), as the adjustment dialogs do
// before they open.
void Auswahlheben(Bildrec* bild);
// The automatic points of a brightness histogram for `pixel` pixels at the
// tolerance (a percentage): the white point first (art 0 or 1), then the
// black point (art 0 or 2), each keeping the other at least 2 away.
void Automatischepunkte(const std::array<SInt32, 256>& histogramm, SInt64 pixel, double toleranz, SInt32 art,
                        SInt32& schwarz, SInt32& weiss);
// An indexed animation with at least one frame of its own colour table: its
// frames need a palette change one by one (frames sharing the image's table
// change with it, once).
bool Eigenefarbtabellen(const Bildrec* bild);
// After the image's palette changed while frame `frame` of an animation was
// shown: a frame with its own colour table takes the new palette, so that
// showing another frame does not lose the change.
void Framepaletteuebernehmen(Bildrec* bild, SInt32 frame);
}  // namespace pv::effects::detail
