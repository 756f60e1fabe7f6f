// The Scale command: a dialog (DLOG 167) for the new pixel size in pixels or
// percent, the print size and resolution, proportions, resampling or only a
// new resolution, the scaling method, dithering and gamma-aware resampling;
// or, without the dialog, the last scaling repeated. Every choice is kept in
// the settings, so the next dialog starts from it. The scaling itself is
// Doskalieren or Doskalemovie (effects/Scaling.h).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kSkalierendialogid = 167;
inline constexpr SInt16 kSkalierendialogposslot = 167;
inline constexpr SInt16 kSkalierenmitresampling = 1601;  // item lists of items 31 to 33
inline constexpr SInt16 kSkalierenohneresampling = 1602;
inline constexpr SInt16 kSkalierenfortschrittstring = 648;

// letztewerte: start from the last target (else from the image's size);
// mitdialog: ask (else scale at once with the last values). The menu offers
// (0, 1), (1, 1) and (1, 0).
void Skalieren(Bildrec* bild, bool letztewerte, bool mitdialog);

namespace pv::effects {
// The target of Skalieren without a dialog, from the settings and a source
// of breite x hoehe: width and height in pixels.
void Letzteskalierung(SInt32 breite, SInt32 hoehe, SInt32& neubreite, SInt32& neuhoehe);
}  // namespace pv::effects
